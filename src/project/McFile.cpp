// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McFile.h"

#include "platform/PathParts.h"

void CMcFile::Set(std::string_view path) {
    CPathParts parts(path);
    path_.assign(path);
    drive_ = parts.GetDrive();
    dir_ = parts.GetDir();
    base_ = parts.GetBase();
    ext_ = parts.GetExt();
    nameExt_ = parts.GetNameExt();
}
