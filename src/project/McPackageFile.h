// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The Unreal package an input's file holds: the file itself, or the package
// inside a redirect file (.uz, .uz2), read in bounded memory: a .uz2 chunk
// by chunk as read, a .uz decoded once into a temporary file that is kept
// while the .uz's size and time stay the same, as the panes of one input
// open its package many times; errors name the file.
#pragma once

#include <string>

#include "unreal/UnFile.h"
#include "unreal/UnUtils.h"

CUnFile OpenPackageFile(const std::string& path);
CUnUtils OpenPackage(const std::string& path);
