// Jobs that fail or are cancelled: each reports why, leaves no output and no
// temporary file, and an archive that was there before stays as it was.
// The tests act while a job runs: a FIFO input stops the job where the
// container opens it, or a watcher acts on what the job reports through its
// notification; inputs large enough to take a while give either the time.
#include <gtest/gtest.h>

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
using releasetest::FifoGate;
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
    // Adds an input whose file is then replaced by a FIFO (the gate makes it).
    fs::path AddGatedInput(const std::string& name, bool select) {
        const fs::path path = dir / name;
        AddInput(doc, path, "placeholder");
        doc.SetInputSelect(path.string(), select);
        fs::remove(path);
        return path;
    }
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
        EXPECT_NE(result.error->find(reason), std::string::npos) << kind.label << ": " << *result.error;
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
    // Each title opens the map again: the job collects for a while.
    std::string slow;
    for (int i = 0; i < 600; ++i) slow += "<!--?GameTitle-->";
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

// The gate is the first input. The ZIP writer waits at the gate until the
// action is done; the TAR writer does not wait on an empty file, so a large
// input behind the gate gives the action time before the job moves on.
TEST_F(ReleaseFailureTest, ArchiveInputDeletedBeforeItIsWrittenFailsTheJob) {
    const fs::path gated = AddGatedInput("Gate.utx", true);
    AddInput(doc, dir / "Middle.utx", NoiseBytes(4 << 20));
    doc.SetZipCompressMode(2);
    previous = "the archive of an earlier release";
    for (const JobKind& kind : {kJobs[0], kJobs[1]}) {
        AddInput(doc, dir / "Keep.utx", "texture");
        FifoGate gate(gated, [&](int) { fs::remove(dir / "Keep.utx"); });
        ExpectFailed(kind, Run(kind), "No such file or directory");
        EXPECT_EQ(gate.Openings(), 1) << kind.label;
        doc.RemoveInput((dir / "Keep.utx").string());
    }
}

TEST_F(ReleaseFailureTest, CancelDuringTheArchiveWriteRemovesThePartialOutput) {
    const fs::path gated = AddGatedInput("Gate.utx", true);
    AddInput(doc, dir / "Next.utx", NoiseBytes(4 << 20));
    CZipNotification& n = doc.GetZipNotification();
    previous = "the archive of an earlier release";
    for (const JobKind& kind : {kJobs[0], kJobs[1]}) {
        FifoGate gate(gated, [&](int) { n.SetCancel(true); });
        ExpectFailed(kind, Run(kind), "Cancelled");
        EXPECT_EQ(gate.Openings(), 1) << kind.label;
    }
}

// A package never opens an empty file: here the watcher acts once the
// first piece of a large input has been written.
TEST_F(ReleaseFailureTest, PackageWriteEndsOnCancelOrAVanishedInput) {
    AddInput(doc, dir / "Big.utx", NoiseBytes(4 << 20));
    CZipNotification& n = doc.GetZipNotification();
    const JobKind& kind = kJobs[4];
    const struct {
        std::function<void()> action;
        std::string reason;
    } cases[] = {
        {[&] { n.SetCancel(true); }, "Cancelled"},
        {[&] { fs::remove(dir / "Keep.utx"); }, "No such file or directory"},
    };
    previous = "the archive of an earlier release";
    for (const auto& c : cases) {
        AddInput(doc, dir / "Keep.utx", "texture");
        n.SetTask("");
        Watcher watcher([&] { return !n.GetTask().empty() && n.GetTotalBytesDone() > 0; }, c.action);
        const SMcReleaseResult result = Run(kind);
        ASSERT_TRUE(watcher.Stop()) << c.reason;
        ExpectFailed(kind, result, c.reason);
        doc.RemoveInput((dir / "Keep.utx").string());
    }
}
