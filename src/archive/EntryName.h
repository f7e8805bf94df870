// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Entry names of the archives this program writes must stay inside the
// folder the archive is unpacked into, whatever a project file says: every
// container refuses a name that is absolute, begins with a drive letter or
// holds a ".." component. Both "/" and "\" count as separators, since the
// archives are unpacked on Windows too.
#pragma once

#include <string_view>

// Whether the name stays inside the folder it is unpacked into.
bool IsSafeEntryName(std::string_view name);

// Throws CError("Unsafe name in archive: " + name) for an unsafe name.
void CheckEntryName(std::string_view name);

// Whether the name holds bytes above 127 that form valid UTF-8 (as Linux
// file names do): a ZIP archive then marks it as UTF-8, so that extractors
// do not read it in an old code page. ASCII names and other bytes are not
// marked.
bool IsUtf8EntryName(std::string_view name);
