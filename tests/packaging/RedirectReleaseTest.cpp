// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The redirect job: which inputs it compresses and into which format, what
// it refuses, what it reports, and that a cancel or failure leaves no file.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "GeneratedBytes.h"
#include "PackageBuilder.h"
#include "ReleaseTestKit.h"
#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "packaging/RedirectRelease.h"

using releasetest::AddInput;
using testsupport::NoiseBytes;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::TextBytes;

namespace {

namespace fs = std::filesystem;

// The start of a package of the given version, then the body.
std::string Package(std::uint16_t version, const std::string& body) {
    std::string bytes = "\xC1\x83\x2A\x9E";
    bytes += static_cast<char>(version & 0xFF);
    bytes += static_cast<char>(version >> 8);
    bytes += std::string(2, '\0');
    return bytes + body;
}

class RedirectReleaseTest : public ::testing::Test {
protected:
    RedirectReleaseTest() {
        releasetest::AddStandardTypes(doc);
        fs::create_directories(out);
        options.folder = out.string();
        options.threads = 2;
    }
    SMcRedirectResult Run() { return WriteRedirect(doc, options); }
    // The files in the output folder, sorted.
    std::vector<std::string> Written() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    fs::path out = dir / "redirect";
    CMcDoc doc;
    SMcRedirectOptions options;
};

TEST_F(RedirectReleaseTest, EachPackageGoesIntoTheFormatOfItsGame) {
    const std::string ut = Package(69, TextBytes(200000, 1));
    const std::string ut2004 = Package(128, TextBytes(100000, 2));
    const std::string border = Package(100, TextBytes(5000, 3));
    AddInput(doc, dir / "in/DM-Old.unr", ut);
    AddInput(doc, dir / "in/New.utx", ut2004);
    AddInput(doc, dir / "in/Edge.u", border);
    AddInput(doc, dir / "in/Shot.jpg", TextBytes(5000, 4));  // not a package: left alone
    const struct {
        const char* label;
        std::optional<EUzFormat> format;
        std::int32_t signature;
        std::vector<std::string> names;
    } cases[] = {
        {"auto", std::nullopt, 1234, {"DM-Old.unr.uz", "Edge.u.uz2", "New.utx.uz2"}},
        {"uz 5678", EUzFormat::Uz, 5678, {"DM-Old.unr.uz", "Edge.u.uz", "New.utx.uz"}},
        {"uz2", EUzFormat::Uz2, 1234, {"DM-Old.unr.uz2", "Edge.u.uz2", "New.utx.uz2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(out);
        fs::create_directories(out);
        options.format = c.format;
        options.anyFormat = true;
        options.signature = c.signature;
        const SMcRedirectResult result = Run();
        ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
        EXPECT_EQ(result.Skipped(), 0u);
        EXPECT_EQ(Written(), c.names);
        ASSERT_EQ(result.files.size(), 3u);
        for (const SMcRedirectFile& file : result.files) {
            const SUzContents back = UzLoadFile(file.output);
            EXPECT_EQ(std::string(back.data.begin(), back.data.end()), ReadFile(file.input)) << file.output;
            EXPECT_EQ(back.name, fs::path(file.input).filename().string());
            if (file.format == EUzFormat::Uz) {
                EXPECT_EQ(back.signature, c.signature);
            }
            EXPECT_EQ(file.outputBytes, fs::file_size(file.output));
        }
        EXPECT_TRUE(doc.GetZipNotification().IsDone());
        EXPECT_EQ(doc.GetZipNotification().GetFilesDone(), 3);
    }
}

TEST_F(RedirectReleaseTest, APackageNotWorthCompressingIsReportedNotWritten) {
    AddInput(doc, dir / "in/Noise.utx", Package(69, NoiseBytes(3000, 5)));
    AddInput(doc, dir / "in/Tiny.u", Package(128, ""));
    AddInput(doc, dir / "in/Text.u", Package(128, TextBytes(3000, 6)));
    SMcRedirectResult result = Run();
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_EQ(result.Skipped(), 2u);
    EXPECT_EQ(Written(), std::vector<std::string>{"Text.u.uz2"});
    for (const SMcRedirectFile& file : result.files)
        EXPECT_EQ(file.written, file.output.ends_with("Text.u.uz2")) << file.output;

    fs::remove_all(out);
    fs::create_directories(out);
    options.failOnSkipped = true;
    result = Run();
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(std::string_view(result.error->GetMessage()).find("Noise.utx"), std::string::npos)
        << result.error->GetMessage();
    EXPECT_TRUE(Written().empty());
}

TEST_F(RedirectReleaseTest, ExistingFilesAndClashingNames) {
    AddInput(doc, dir / "in/Code.u", Package(69, TextBytes(5000, 7)));
    testsupport::WriteFile(out / "Code.u.uz", "older");
    SMcRedirectResult result = Run();
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(std::string_view(result.error->GetMessage()).find("Code.u.uz : File exists"), std::string::npos)
        << result.error->GetMessage();
    EXPECT_EQ(ReadFile(out / "Code.u.uz"), "older");

    options.replace = true;
    result = Run();
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_NE(ReadFile(out / "Code.u.uz"), "older");

    // Two packages of one name would land on one file.
    AddInput(doc, dir / "other/code.u", Package(69, TextBytes(5000, 8)));
    result = Run();
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(std::string_view(result.error->GetMessage()).find("Two packages"), std::string::npos)
        << result.error->GetMessage();
}

// A cancel while the second package is compressed: nothing is left, not
// even the first package's finished file (the largest goes first).
TEST_F(RedirectReleaseTest, CancelLeavesNoFile) {
    AddInput(doc, dir / "in/Second.u", Package(69, TextBytes(3 << 20, 9)));
    AddInput(doc, dir / "in/First.utx", Package(69, TextBytes(4 << 20, 10)));
    options.threads = 1;
    CZipNotification& n = doc.GetZipNotification();
    n.SetTask("");
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        while (!stop && !(n.GetTask() == kRedirectTask && n.GetFilesDone() == 1)) std::this_thread::yield();
        n.SetCancel(true);
    });
    const SMcRedirectResult result = Run();
    stop = true;
    watcher.join();
    ASSERT_FALSE(result.Ok());
    EXPECT_STREQ(result.error->GetMessage(), "Cancelled");
    EXPECT_TRUE(Written().empty());
    EXPECT_TRUE(n.IsDone());
}

TEST_F(RedirectReleaseTest, TheGamesOwnFileForARealPackage) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    AddInput(doc, dir / "in/ZeroPingPlus103.u", ReadFile(corpus / "ut99/System/ZeroPingPlus103.u"));
    const SMcRedirectResult result = Run();
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_TRUE(ReadFile(out / "ZeroPingPlus103.u.uz") ==
                ReadFile(corpus / "ut99/System/ZeroPingPlus103.u.uz"));
}

TEST_F(RedirectReleaseTest, UncompressRestoresThePackageAndRefusesWhatCannotBeIt) {
    testsupport::PackageBuilder builder(69);
    builder.Name("None");
    const std::string package = builder.Build() + TextBytes(4000, 11);
    const UzView view(reinterpret_cast<const unsigned char*>(package.data()), package.size());
    const std::string text = TextBytes(3000, 12);
    const UzView textView(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    const struct {
        const char* file;
        UzBytes bytes;
        const char* restored;  // nothing: refused
        const char* message;   // of the refusal, or of the warning
    } cases[] = {
        {"a.uz", UzEncode(view, "Good.u", kUzSignatureUt), "Good.u", "differs from the file's own name a"},
        {"Other.u.uz2", Uz2Encode(view), "Other.u", nullptr},
        {"Notes.txt.uz", UzEncode(textView, "Notes.txt", kUzSignatureUt), "Notes.txt", nullptr},
        {"b.uz", UzEncode(view, "../Evil.u", kUzSignatureUt), nullptr, "not a plain file name"},
        {"c.uz", UzEncode(view, "sub\\Evil.u", kUzSignatureMakers), nullptr, "not a plain file name"},
        {"d.uz", UzEncode(view, "..", kUzSignatureUt), nullptr, "not a plain file name"},
        {".bashrc.uz", UzEncode(view, ".bashrc", kUzSignatureUt), nullptr, "starts with a dot"},
        {"Empty.u.uz2", {}, nullptr, "Decodes to an empty file"},
        // No checksum: a .uz of other bytes under a package's name.
        {"Corrupt.u.uz", UzEncode(textView, "Corrupt.u", kUzSignatureUt), nullptr,
         "Does not decode to a readable package"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = dir / c.file;
        testsupport::WriteFile(file, std::string(c.bytes.begin(), c.bytes.end()));
        if (!c.restored) {
            try {
                UncompressRedirect(file.string(), out.string(), false);
                ADD_FAILURE() << "accepted";
            } catch (const CError& e) {
                EXPECT_NE(std::string(e.GetMessage()).find(c.message), std::string::npos) << e.GetMessage();
            }
            continue;
        }
        const SMcUncompressed result = UncompressRedirect(file.string(), out.string(), false);
        EXPECT_EQ(result.output, (out / c.restored).string());
        EXPECT_EQ(result.warning.has_value(), c.message != nullptr);
        if (c.message && result.warning) {
            EXPECT_NE(result.warning->find(c.message), std::string::npos) << *result.warning;
        }
        EXPECT_EQ(ReadFile(out / c.restored),
                  c.bytes == UzEncode(textView, "Notes.txt", kUzSignatureUt) ? text : package);
        EXPECT_THROW(UncompressRedirect(file.string(), out.string(), false), CError);
        EXPECT_NO_THROW(UncompressRedirect(file.string(), out.string(), true));
    }
    EXPECT_EQ(Written(), (std::vector<std::string>{"Good.u", "Notes.txt", "Other.u"}));
}

}  // namespace
