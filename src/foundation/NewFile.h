// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// New files that nobody else's file can stand in for.
//
// Every file the program writes is created here, exclusively: an existing
// file, or a symbolic link planted at the name, makes the creation fail
// instead of being written through. A file that is to replace another is
// written as a sibling with an unguessable name and renamed over it.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

// Creates path for writing; fails (-1, errno) when anything is at that name,
// a symbolic link included. mode is filtered by the umask.
int CreateNewFile(const std::string& path, mode_t mode = 0666);

// The same as a buffered stream for binary writing, or null with errno set.
std::FILE* CreateNewStream(const std::string& path);

// Creates a new file in target's folder, named "." + target's file name (cut
// to a few dozen bytes, so that the name fits wherever target's fits) + "."
// + six random letters and digits, as CreateNewFile does. Returns the
// descriptor and sets created to its path, or -1 with errno set.
int CreateSiblingFile(const std::string& target, std::string& created, mode_t mode = 0600);
