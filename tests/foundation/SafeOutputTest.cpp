// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/NewFile.h"
#include "foundation/SafeOutput.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
namespace fs = std::filesystem;

namespace {

// The calls a test makes fail, each with its errno.
std::vector<std::pair<std::string, int>> g_failing;

int FailListed(const char* call) {
    for (const auto& [name, error] : g_failing)
        if (name == call) return error;
    return 0;
}

// Fails the calls listed while it lives.
class CFaults {
public:
    explicit CFaults(std::vector<std::pair<std::string, int>> calls) {
        g_failing = std::move(calls);
        SetSafeOutputFault(&FailListed);
    }
    ~CFaults() {
        SetSafeOutputFault(nullptr);
        g_failing.clear();
    }
    CFaults(const CFaults&) = delete;
    CFaults& operator=(const CFaults&) = delete;
};

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Writes "new" to target and commits; the error's message, if any.
std::optional<std::string> WriteNew(const fs::path& target, const SSafeOutputOptions& options = {}) {
    try {
        CSafeOutput output(target.string(), options);
        output.Write("new", 3);
        output.Commit();
    } catch (const CError& e) {
        return e.GetMessage();
    }
    return std::nullopt;
}

}  // namespace

// Whatever call fails, the target is as it was, the message names the
// target with the system's reason (never the sibling), and nothing is left.
TEST(SafeOutput, FailureLeavesTargetAndNoSibling) {
    using Faults = std::vector<std::pair<std::string, int>>;
    struct SCase {
        Faults faults;  // the last one is the failure told
        ESafeCommit commit;
        bool existed;
    };
    const SCase cases[] = {
        {{{"write", ENOSPC}}, ESafeCommit::Replace, true},
        {{{"write", EDQUOT}}, ESafeCommit::NoReplace, false},
        {{{"fsync", EIO}}, ESafeCommit::Replace, true},
        {{{"close", ENOSPC}}, ESafeCommit::Replace, false},
        {{{"rename", EXDEV}}, ESafeCommit::Replace, true},
        {{{"renameat2", EACCES}}, ESafeCommit::NoReplace, false},
        // Where the rename cannot refuse a link is tried, then a rename.
        {{{"renameat2", EINVAL}, {"link", EPERM}, {"rename", EROFS}}, ESafeCommit::NoReplace, false},
    };
    for (const SCase& c : cases) {
        const int told = c.faults.back().second;
        SCOPED_TRACE(c.faults.back().first);
        TempDir dir;
        const fs::path target = dir / "file.mcp";
        if (c.existed) WriteFile(target, "old");
        const CFaults faults(c.faults);
        SSafeOutputOptions options;
        options.commit = c.commit;
        options.durable = true;
        options.note = "unchanged";
        const auto error = WriteNew(target, options);
        ASSERT_TRUE(error);
        EXPECT_EQ(*error, target.string() + " : " + std::strerror(told) + " : unchanged");
        EXPECT_EQ(Names(dir.Path()), c.existed ? std::vector<std::string>{"file.mcp"} : std::vector<std::string>{});
        if (c.existed) {
            EXPECT_EQ(ReadFile(target), "old");
        }
    }
}

// An output given up before its commit, by an exception or by just going
// away, takes its sibling with it.
TEST(SafeOutput, UncommittedLeavesNothing) {
    TempDir dir;
    WriteFile(dir / "file.txt", "old");
    EXPECT_THROW(
        {
            CSafeOutput output((dir / "file.txt").string());
            output.Write("half", 4);
            throw std::runtime_error("stopped");
        },
        std::runtime_error);
    {
        CSafeOutput output((dir / "file.txt").string());
        std::fputs("buffered", output.Stream());
        output.Finish();
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"file.txt"});
    EXPECT_EQ(ReadFile(dir / "file.txt"), "old");
}

// A commit that replaces takes the old file's place in one step; one that
// may not replace refuses a file that appeared meanwhile, whichever way the
// file system lets it refuse (the rename, a hard link, a look at the name).
TEST(SafeOutput, CommitReplacesOrRefuses) {
    struct SCase {
        const char* how;
        ESafeCommit commit;
        std::vector<std::pair<std::string, int>> faults;
    };
    const SCase cases[] = {
        {"renameat2", ESafeCommit::NoReplace, {}},
        {"link", ESafeCommit::NoReplace, {{"renameat2", EINVAL}}},
        {"look", ESafeCommit::NoReplace, {{"renameat2", EINVAL}, {"link", EPERM}}},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.how);
        TempDir dir;
        const fs::path target = dir / "Map.unr.uz";
        const CFaults faults(c.faults);
        SSafeOutputOptions options;
        options.commit = c.commit;
        {
            CSafeOutput output(target.string(), options);
            output.Write("new", 3);
            WriteFile(target, "theirs");
            EXPECT_THROW(output.Commit(), CError);
        }
        EXPECT_EQ(ReadFile(target), "theirs");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Map.unr.uz"});

        fs::remove(target);
        EXPECT_EQ(WriteNew(target, options), std::nullopt);
        EXPECT_EQ(ReadFile(target), "new");
        EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"Map.unr.uz"});
    }

    TempDir dir;
    const fs::path target = dir / "Map.unr.uz";
    WriteFile(target, "old");
    SSafeOutputOptions refuse;
    refuse.commit = ESafeCommit::NoReplace;
    EXPECT_EQ(WriteNew(target, refuse), target.string() + " : " + std::strerror(EEXIST));
    EXPECT_EQ(ReadFile(target), "old");
    // A reader holding the old file keeps reading the old bytes.
    const CFileHandle reader = CFileHandle::Open(target.string(), "rb");
    EXPECT_EQ(WriteNew(target), std::nullopt);
    EXPECT_EQ(ReadFile(target), "new");
    char head[4] = {};
    EXPECT_EQ(std::fread(head, 1, 3, reader.get()), 3u);
    EXPECT_STREQ(head, "old");
}

// The folder gone before the commit: the error names the target.
TEST(SafeOutput, FolderRemovedBeforeCommit) {
    TempDir dir;
    const fs::path target = dir / "sub" / "file.zip";
    fs::create_directories(target.parent_path());
    CSafeOutput output(target.string());
    output.Write("new", 3);
    fs::remove_all(target.parent_path());
    try {
        output.Commit();
        FAIL() << "committed into a removed folder";
    } catch (const CError& e) {
        EXPECT_EQ(std::string(e.GetMessage()), target.string() + " : " + std::strerror(ENOENT));
    }
}

// Modes: the sibling's filtered by the umask, or given ones set whole.
TEST(SafeOutput, Modes) {
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(ProcessUmask(), mask);
    TempDir dir;
    struct stat st {};
    ASSERT_EQ(WriteNew(dir / "plain"), std::nullopt);
    ASSERT_EQ(::stat((dir / "plain").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);

    SSafeOutputOptions kept;
    kept.createMode = 0600;
    kept.permissions = 0640;
    ASSERT_EQ(WriteNew(dir / "kept", kept), std::nullopt);
    ASSERT_EQ(::stat((dir / "kept").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A name only: the writer makes the file; it is committed with the given
// permissions, or removed when the output goes uncommitted.
TEST(SafeOutput, NameOnly) {
    TempDir dir;
    const fs::path target = dir / "release.zip";
    WriteFile(target, "old");
    SSafeOutputOptions options;
    options.nameOnly = true;
    options.durable = true;
    options.permissions = 0604;
    for (const bool commit : {false, true}) {
        CSafeOutput output(target.string(), options);
        EXPECT_FALSE(fs::exists(output.Path()));
        const CFileHandle written(CreateNewStream(output.Path()));
        ASSERT_TRUE(written);
        std::fputs("new", written.get());
        std::fflush(written.get());
        if (commit) output.Commit();
    }
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"release.zip"});
    EXPECT_EQ(ReadFile(target), "new");
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

// Through a symbolic link the file it names is replaced; anything but a
// regular file is refused.
TEST(SafeOutput, ReplacedFile) {
    TempDir dir;
    WriteFile(dir / "real.mcp", "old");
    fs::create_symlink("real.mcp", dir / "link.mcp");
    std::optional<struct stat> old;
    EXPECT_EQ(ReplacedFile((dir / "link.mcp").string(), old), fs::canonical(dir / "real.mcp").string());
    EXPECT_TRUE(old);
    EXPECT_EQ(ReplacedFile((dir / "absent").string(), old), (dir / "absent").string());
    EXPECT_FALSE(old);
    EXPECT_THROW(ReplacedFile(dir.Path().string(), old), CError);
}

// A write the system refuses only when the buffer goes out is reported by
// Close, naming the file.
TEST(FileHandle, CloseReportsTheLastWrite) {
    CFileHandle full = CFileHandle::Open("/dev/full", "wb");
    if (!full) GTEST_SKIP() << "no /dev/full";
    std::fputs("lost", full.get());
    try {
        full.Close("/dev/full");
        FAIL() << "the lost bytes went unreported";
    } catch (const CError& e) {
        EXPECT_EQ(std::string(e.GetMessage()), std::string("/dev/full : ") + std::strerror(ENOSPC));
    }
    EXPECT_FALSE(full);
}
