// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// A file written whole or not at all.
//
// The bytes go to a new sibling of the target (CreateSiblingFile) that takes
// the target's name only once it is complete: until then, and whenever
// anything fails, the target stays as it was and the sibling is removed
// again (on an exception, a failed commit, or an output dropped without a
// commit). Errors name the target, never the sibling.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "foundation/FileHandle.h"

// How a finished output takes the target's name.
enum class ESafeCommit {
    Replace,    // a file at the name is replaced, in one step
    NoReplace,  // only where nothing is at the name; "File exists" otherwise
};

struct SSafeOutputOptions {
    // The target as errors name it (say, the symbolic link the user gave
    // where the target is the file it names); the target when empty.
    std::string name;
    // A last part of every error ("the file is unchanged"); none when empty.
    std::string note;
    ESafeCommit commit = ESafeCommit::Replace;
    // Synced to the disk before it takes the name, and its folder after:
    // for a file whose loss matters (a project, a release).
    bool durable = false;
    // The sibling's mode when created, filtered by the umask.
    mode_t createMode = 0666;
    // Set, unfiltered, once the bytes are written (those of the file
    // replaced, say).
    std::optional<mode_t> permissions;
    // Only a name is reserved: the sibling is created to pick it and removed
    // again, and the writer creates the file there itself, exclusively
    // (CreateNewFile), so that nothing planted at the name meanwhile is
    // written through. Write and Stream are not for such an output.
    bool nameOnly = false;
    // Where the target exists and its folder takes no new file, the reason
    // says so: "No new file can be made in its folder (<system error>)".
    bool explainFolder = false;
};

class CSafeOutput {
public:
    // Creates the sibling; throws CError(name, system error[, note]).
    explicit CSafeOutput(std::string target, SSafeOutputOptions options = {});
    ~CSafeOutput();
    CSafeOutput(const CSafeOutput&) = delete;
    CSafeOutput& operator=(const CSafeOutput&) = delete;

    // The sibling, while the output is pending; empty after Commit.
    const std::string& Path() const { return path_; }
    const std::string& Name() const { return options_.name; }
    // Bytes given to Write.
    std::uint64_t Size() const { return size_; }

    // A buffered stream on the sibling, opened at the first call.
    std::FILE* Stream();
    void Write(const void* data, std::size_t size);

    // Writes everything back, sets the permissions, syncs (durable) and
    // closes. Once only; Commit does it when nobody did.
    void Finish();
    // Gives the sibling the target's name (see ESafeCommit).
    void Commit();

    // Throws CError(name, reason[, note]).
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    [[noreturn]] void Abandon(int error);
    void Rename();

    std::string target_;
    SSafeOutputOptions options_;
    std::string path_;
    CFileDescriptor fd_;
    CFileHandle stream_;
    bool finished_ = false;
    std::uint64_t size_ = 0;
};

// A test's stand-in for the system: called before each call of a safe
// output that can fail ("write", "fsync", "close", "rename", "renameat2",
// "link") with
// its name; a non-zero errno returned makes that call fail so. Null: none.
using SafeOutputFault = int (*)(const char* call);
void SetSafeOutputFault(SafeOutputFault fault);

// The file a write to path replaces: through a symbolic link the file it
// names, not the link. Sets old to that file's status where it exists;
// throws CError(path, ...) where that is not a regular file.
std::string ReplacedFile(const std::string& path, std::optional<struct stat>& old);
