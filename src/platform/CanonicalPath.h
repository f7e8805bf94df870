// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// One file under many names: a Wine prefix reaches its drive C both as
// "dosdevices/c:" (a link) and as "drive_c", and folders may be links.
#pragma once

#include <string>
#include <string_view>

// The path with every link resolved and "." and ".." removed, as far as it
// exists (the rest is appended as given); the path itself when even that
// fails.
std::string CanonicalPath(std::string_view path);

// The key two paths share when they name the same file: the canonical path
// in lower case (the project compares paths ignoring case).
std::string CanonicalKey(std::string_view path);
