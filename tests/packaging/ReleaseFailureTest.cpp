// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Jobs that fail or are cancelled: each reports why, leaves no output and no
// temporary file, and an archive that was there before stays as it was.
// The tests act while a job runs: a watcher acts on what the job reports
// through its notification; inputs large enough to take a while give it the time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

#include "GeneratedBytes.h"
#include "ReleaseTestKit.h"
#include "archive/ZipNotification.h"
#include "packaging/UmodRelease.h"
#include "packaging/ZipRelease.h"

using releasetest::AddInput;
using testsupport::NoiseBytes;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;

struct JobKind {
    const char* label;
    SMcReleaseResult (*job)(CMcDoc&);
    void (*configure)(CMcDoc&);
    const char* collectingTask;
};

const JobKind kJobs[] = {
    {"zip", WriteZip, [](CMcDoc&) {}, "Writing files to Zip"},
    {"tar.gz", WriteGZip, [](CMcDoc& d) { d.SetGZipCompressMode(0); }, "Writing files to GZip"},
    {"tar", WriteGZip, [](CMcDoc& d) { d.SetGZipCompressMode(1); }, "Writing files to GZip"},
    {"umod.zip", WriteUmod, [](CMcDoc& d) { d.SetUmodArchive(0); }, "Writing files to Umod"},
    {"umod.gz", WriteUmod, [](CMcDoc& d) { d.SetUmodArchive(1); }, "Writing files to Umod"},
    {"umod", WriteUmod, [](CMcDoc& d) { d.SetUmodArchive(2); }, "Writing files to Umod"},
};

// Runs action once, on its own thread, as soon as ready() holds.
class Watcher {
public:
    Watcher(std::function<bool()> ready, std::function<void()> action)
        : thread_([this, ready = std::move(ready), action = std::move(action)] {
              while (!stop_ && !ready()) std::this_thread::yield();
              if (stop_) return;
              action();
              acted_ = true;
          }) {}
    ~Watcher() { Stop(); }
    // Stops waiting; returns whether the action ran.
    bool Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return acted_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<bool> acted_{false};
    std::thread thread_;
};

class ReleaseFailureTest : public ::testing::Test {
protected:
    ReleaseFailureTest() { releasetest::AddStandardTypes(doc); }
    SMcReleaseResult Run(const JobKind& kind) {
        kind.configure(doc);
        doc.SetArchiveFile(Output(kind));
        if (previous) testsupport::WriteFile(Output(kind), *previous);
        return kind.job(doc);
    }
    std::string Output(const JobKind& kind) const {
        return (dir / (std::string("out.") + kind.label)).string();
    }
    void ExpectFailed(const JobKind& kind, const SMcReleaseResult& result, const std::string& reason) {
        ASSERT_FALSE(result.Ok()) << kind.label;
        EXPECT_NE(std::string_view(result.error->GetMessage()).find(reason), std::string::npos)
            << kind.label << ": " << result.error->GetMessage();
        if (previous)
            EXPECT_EQ(testsupport::ReadFile(Output(kind)), *previous) << kind.label;
        else
            EXPECT_FALSE(fs::exists(Output(kind))) << kind.label;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            EXPECT_NE(entry.path().filename().string()[0], '.') << kind.label << ": " << entry.path();
        EXPECT_TRUE(doc.GetZipNotification().IsDone()) << kind.label;
    }

    TempDir dir;
    CMcDoc doc;
    // The archive an earlier release left at the output, if any.
    std::optional<std::string> previous;
};

}  // namespace

TEST_F(ReleaseFailureTest, CancelWhileCollectingEndsTheJobBeforeItWrites) {
    AddInput(doc, dir / "Keep.utx", "texture");
    AddInput(doc, dir / "DM-Foo.unr", releasetest::MapBytes("Foo", ""));
    // Each date is read from the clock and formatted anew: the job collects
    // for a while.
    std::string slow;
    for (int i = 0; i < 400000; ++i) slow += "<!--?Today-->";
    doc.SetReadmeText(slow);
    CZipNotification& n = doc.GetZipNotification();
    for (const JobKind& kind : kJobs) {
        n.SetTask("");
        Watcher watcher([&] { return n.GetTask() == kind.collectingTask; }, [&] { n.SetCancel(true); });
        const SMcReleaseResult result = Run(kind);
        ASSERT_TRUE(watcher.Stop()) << kind.label;
        ExpectFailed(kind, result, "Cancelled");
        EXPECT_EQ(n.GetTask(), kind.collectingTask) << kind.label << ": the container ran";
    }
}

// The watcher acts once the first piece of a large input has been written;
// the small input behind it has not been opened yet.
TEST_F(ReleaseFailureTest, ArchiveWriteEndsOnCancelOrAVanishedInput) {
    // Progress counts what reached the archive, which trails the reading by
    // the chunks in flight (four with two threads): the input read after
    // Big.utx must still be unread when the first progress shows.
    setenv("MODCRATE_THREADS", "2", 1);
    AddInput(doc, dir / "Big.utx", NoiseBytes(12 << 20));
    CZipNotification& n = doc.GetZipNotification();
    previous = "the archive of an earlier release";
    for (const JobKind& kind : {kJobs[0], kJobs[1], kJobs[4]}) {
        const struct {
            std::function<void()> action;
            std::string reason;
        } cases[] = {
            {[&] { n.SetCancel(true); }, "Cancelled"},
            {[&] { fs::remove(dir / "Keep.utx"); }, "No such file or directory"},
        };
        for (const auto& c : cases) {
            AddInput(doc, dir / "Keep.utx", "texture");
            n.SetTask("");
            Watcher watcher([&] { return !n.GetTask().empty() && n.GetTotalBytesDone() > 0; }, c.action);
            const SMcReleaseResult result = Run(kind);
            ASSERT_TRUE(watcher.Stop()) << kind.label << ": " << c.reason;
            ExpectFailed(kind, result, c.reason);
            doc.RemoveInput((dir / "Keep.utx").string());
        }
    }
    unsetenv("MODCRATE_THREADS");
}

// A FIFO would hold the job for ever and /dev/zero give bytes without end:
// every job refuses an input that is not a regular file before it writes.
TEST_F(ReleaseFailureTest, AnInputThatIsNoRegularFileFailsTheJob) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> make;
    } specials[] = {
        {"Pipe.utx", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"Zero.utx", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }},
    };
    for (const auto& special : specials) {
        const fs::path path = dir / special.name;
        AddInput(doc, path, "placeholder");
        fs::remove(path);
        special.make(path);
        for (const JobKind& kind : kJobs)
            ExpectFailed(kind, Run(kind), path.string() + " : Not a regular file");
        doc.RemoveInput(path.string());
    }
}

// Names typed into a project someone else made must not climb out of the
// folder the release is unpacked into: every job refuses them before it
// writes. Path mode 1 concerns the ZIP and TAR jobs only.
TEST_F(ReleaseFailureTest, UnsafeEntryNamesFailTheJob) {
    const struct {
        const char* label;
        std::function<void(CMcDoc&, const fs::path&)> setUp;
        bool umodToo;
    } cases[] = {
        {"manual readme name",
         [](CMcDoc& d, const fs::path&) {
             d.SetReadmeNaming(2);
             d.SetReadmeFileName("../../x.txt");
             d.SetReadmeText("Hello\n");
             releasetest::AddType(d, "T", ".utx", "Textures");
         },
         true},
        {"target directory",
         [](CMcDoc& d, const fs::path&) { releasetest::AddType(d, "T", ".utx", "../../etc"); }, true},
        {"target directory with backslashes",
         [](CMcDoc& d, const fs::path&) { releasetest::AddType(d, "T", ".utx", "..\\..\\x"); }, true},
        {"file name with backslashes",
         [](CMcDoc& d, const fs::path& dir) {
             d.SetZipPathMode(2);
             d.SetGZipPathMode(2);
             releasetest::AddType(d, "T", ".utx", "Textures");
             AddInput(d, dir / "a\\..\\..\\x.utx", "x");
         },
         true},
        {"full path that climbs",
         [](CMcDoc& d, const fs::path& dir) {
             d.SetZipPathMode(1);
             d.SetGZipPathMode(1);
             releasetest::AddType(d, "T", ".utx", "Textures");
             // Another file than Keep.utx: one file is one input, however spelt.
             testsupport::WriteFile(dir / "Climb.utx", "texture");
             d.AddInput("/../../.." + (dir / "Climb.utx").string());
         },
         false},
    };
    for (const auto& c : cases) {
        doc.Reset();
        c.setUp(doc, dir.Path());
        AddInput(doc, dir / "Keep.utx", "texture");
        for (const JobKind& kind : kJobs) {
            if (!c.umodToo && kind.job == WriteUmod) continue;
            SCOPED_TRACE(std::string(c.label) + ", " + kind.label);
            ExpectFailed(kind, Run(kind), "Unsafe name in archive: ");
        }
    }
}
