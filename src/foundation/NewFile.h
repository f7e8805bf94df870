// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// New files that nobody else's file can stand in for.
//
// Every file the program writes is created here, exclusively: an existing
// file, or a symbolic link planted at the name, makes the creation fail
// instead of being written through. A file that is to replace another is
// written as a sibling with an unguessable name and renamed over it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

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

// Opens path for reading without waiting on a FIFO's writer; fails with a
// CError naming path for anything but a regular file (or a folder, where
// allowed), "Not a regular file". Returns the descriptor; st is its status.
int OpenRegularFile(const std::string& path, struct stat& st, bool allowFolder = false);

// Writes all size bytes to fd; errors are CError(label, system error).
void WriteAll(int fd, const void* data, std::size_t size, const std::string& label);
// The same, returning 0 or the errno of the failure.
int TryWriteAll(int fd, const void* data, std::size_t size);

// The process's umask, read once and never changed: setting it to read it
// back would change it meanwhile for every thread creating files. The
// programs call it first thing, before any thread starts.
mode_t ProcessUmask();

// Removes the regular files in folder that CreateSiblingFile made for a
// target of one of the names given (file names without folder) and that a
// killed run left behind; any other file stays. Returns how many it
// removed. Run it only under a CFolderLock, so that no running writer's
// file is taken.
std::size_t RemoveSiblingLeftovers(const std::string& folder, const std::vector<std::string>& targetNames);

// An exclusive lock on a folder among the program's writers, held while the
// object lives. Throws a CError naming the folder when another run holds it
// ("Another run is writing to this folder") or it cannot be opened.
class CFolderLock {
public:
    explicit CFolderLock(const std::string& folder);
    ~CFolderLock();
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

private:
    int fd_ = -1;
};

inline constexpr const char* kFolderInUse = "Another run is writing to this folder";
