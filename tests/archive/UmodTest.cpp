// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveTestKit.h"
#include "UmodReader.h"
#include "archive/write/Zip.h"
#include "archive/write/ZipStreamUmod.h"

using archivetest::ErrorOf;
using testsupport::InstallerCrc;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Reads a package the way the installer does; it must have no fault.
std::vector<testsupport::UmodFile> ParseUmod(const std::string& u) {
    std::string problem;
    auto files = testsupport::ReadUmod(u, &problem);
    EXPECT_EQ(problem, "");
    return files;
}

std::string ReadAll(IZipStream& s, std::size_t piece) {
    std::string out, buffer(piece, '\0');
    while (!s.IsEof()) out.append(buffer.data(), s.Read(buffer.data(), piece));
    return out;
}

std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

}  // namespace

TEST(Umod, SingleManifestLayout) {
    const std::string data = "0123456789";
    CZipStreamUmod umod;
    umod.AddMemory(data.data(), 10, "System/Manifest.ini", 3);
    EXPECT_EQ(umod.GetSize(), 64);
    EXPECT_EQ(umod.GetName(), "System/Manifest.ini");
    const std::string u = ReadAll(umod, 4096);
    const std::string body = data + "\x01\x14" + "System/Manifest.ini" + std::string(1, '\0') + Le32(0) + Le32(10) + Le32(3);
    ASSERT_EQ(body.size(), 10u + 34);
    EXPECT_EQ(u, body + Le32(0x9FE3C5A3u) + Le32(10) + Le32(64) + Le32(1) + Le32(InstallerCrc(body)));
    EXPECT_TRUE(umod.IsEof());
    char more[8];
    EXPECT_EQ(umod.Read(more, sizeof more), 0u);
}

TEST(Umod, EmptyPackageIsCountAndTrailer) {
    CZipStreamUmod umod;
    EXPECT_EQ(umod.GetSize(), 21);
    const std::string u = ReadAll(umod, 4096);
    EXPECT_EQ(u, std::string(1, '\0') + Le32(0x9FE3C5A3u) + Le32(0) + Le32(21) + Le32(1) +
                     Le32(InstallerCrc(std::string(1, '\0'))));
    EXPECT_TRUE(ParseUmod(u).empty());
}

TEST(Umod, CompactIndexEncoding) {
    const struct {
        std::uint64_t value;
        std::string bytes;
    } cases[] = {{0, std::string(1, '\0')}, {19, "\x13"}, {20, "\x14"}, {63, "\x3f"},
                 {64, "\x40\x01"},          {8191, "\x7f\x7f"}, {8192, "\x40\x80\x01"}};
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        CZipStreamUmod::PutCompactIndex(out, c.value);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.value;
    }
}

TEST(Umod, FilesAndMemoryReadInAnyPieceSize) {
    TempDir dir;
    const std::string big = archivetest::NoiseBytes(70000), manifest = "[Setup]\r\nProduct=Foo\r\n";
    WriteFile(dir / "big.u", big);
    WriteFile(dir / "empty.u", "");
    const std::string longName = "Maps/" + std::string(80, 'L') + ".unr";  // two-byte length
    auto build = [&](CZipStreamUmod& umod) {
        umod.AddMemory(manifest.data(), static_cast<std::int64_t>(manifest.size()), "System/Manifest.ini", 3);
        umod.AddFile((dir / "big.u").string(), longName, 0);
        umod.AddFile((dir / "empty.u").string(), "System/Empty.u", 0);
        umod.AddMemory("readme", 6, "Help/Readme.txt", 0);
    };
    std::string first;
    for (std::size_t piece : {1u, 7u, 4096u, 16384u, 1u << 20}) {
        CZipStreamUmod umod;
        build(umod);
        const std::string u = ReadAll(umod, piece);
        EXPECT_EQ(static_cast<std::int64_t>(u.size()), umod.GetSize()) << piece;
        if (first.empty()) first = u;
        EXPECT_EQ(u, first) << piece;
    }
    const auto entries = ParseUmod(first);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].data, manifest);
    EXPECT_EQ(entries[0].flags, 3u);
    EXPECT_EQ(entries[1].name, longName);
    EXPECT_EQ(entries[1].data, big);
    EXPECT_EQ(entries[2].data.size(), 0u);
    EXPECT_EQ(entries[3].data, "readme");
}

TEST(Umod, NameFollowsTheReadingPosition) {
    CZipStreamUmod umod;
    umod.AddMemory("aaaa", 4, "A", 0);
    umod.AddMemory("bb", 2, "B", 0);
    char buffer[64];
    EXPECT_EQ(umod.GetName(), "A");
    umod.Read(buffer, 5);
    EXPECT_EQ(umod.GetName(), "B");
    umod.Read(buffer, 1);  // data ends: the directory begins with the first item
    EXPECT_EQ(umod.GetName(), "A");
    umod.Read(buffer, 1 + 3 + 12 + 3 + 12);  // count and both entries
    EXPECT_EQ(umod.GetName(), "UMOD stream");
    EXPECT_FALSE(umod.IsEof());
    EXPECT_EQ(umod.Read(buffer, sizeof buffer), 20u);
    EXPECT_TRUE(umod.IsEof());
}

TEST(Umod, MisuseAndFailures) {
    TempDir dir;
    const std::string missing = (dir / "missing").string(), shrinking = (dir / "shrinking").string();
    CZipStreamUmod umod;
    EXPECT_EQ(ErrorOf([&] { umod.AddFile(missing, "m", 0); }), missing + " : No such file or directory");
    EXPECT_TRUE(umod.GetItems().empty());
    EXPECT_EQ(ErrorOf([&] { umod.Seek(0, 0); }), "Can't seek");
    EXPECT_EQ(ErrorOf([&] { umod.Tell(); }), "Can't seek");
    EXPECT_EQ(ErrorOf([&] { umod.Write("x", 1); }), "Can't write");
    // Sizes and offsets read back as signed 32-bit numbers: an item, or a
    // package, of 2 GiB or more is refused, naming the file.
    EXPECT_EQ(ErrorOf([&] { umod.AddMemory("x", std::int64_t(1) << 32, "huge", 0); }),
              "huge : too big for a UMOD: at most 2 GiB \u2212 1 per file");
    const std::string large = (dir / "large").string();
    WriteFile(large, "");
    std::filesystem::resize_file(large, std::uint64_t(1) << 31);  // sparse: takes no disk space
    EXPECT_EQ(ErrorOf([&] { umod.AddFile(large, "l", 0); }),
              large + " : too big for a UMOD: at most 2 GiB \u2212 1 per file");
    std::filesystem::resize_file(large, (std::uint64_t(1) << 31) - 1);
    EXPECT_EQ(ErrorOf([&] { umod.AddFile(large, "l", 0); }), large + " : too big for a UMOD: at most 2 GiB \u2212 1 in all");
    EXPECT_TRUE(umod.GetItems().empty());

    WriteFile(shrinking, std::string(1000, 's'));
    umod.AddFile(shrinking, "s", 0);
    std::filesystem::resize_file(shrinking, 10);
    char buffer[4096];
    EXPECT_EQ(ErrorOf([&] { umod.Read(buffer, sizeof buffer); }), shrinking + " : File size changed");
    EXPECT_EQ(ErrorOf([&] { umod.AddMemory("x", 1, "late", 0); }), "late : Can't add to a package being read");

    CZipStreamUmod vanished;
    WriteFile(dir / "gone", "x");
    vanished.AddFile((dir / "gone").string(), "g", 0);
    std::filesystem::remove(dir / "gone");
    EXPECT_EQ(ErrorOf([&] { vanished.Read(buffer, sizeof buffer); }),
              (dir / "gone").string() + " : No such file or directory");
}

TEST(Umod, InsideAZipEntry) {
    if (!archivetest::HavePeer("unzip")) GTEST_FAIL() << "unzip is not installed";
    TempDir dir;
    const std::string data = archivetest::TextBytes(200000);
    WriteFile(dir / "DM-Foo.unr", data);
    CZipStreamUmod umod;
    umod.AddMemory("[Setup]", 7, "System/Manifest.ini", 3);
    umod.AddFile((dir / "DM-Foo.unr").string(), "Maps/DM-Foo.unr", 0);
    CZip zip;
    zip.AddStream(CZipFlags(9), umod, umod.GetSize(), "Foo.umod");
    zip.Save((dir / "Foo.umod.zip").string(), nullptr);
    const auto r = RunCommand("unzip -p " + ShellQuote((dir / "Foo.umod.zip").string()) + " Foo.umod");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto entries = ParseUmod(r.out);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].data, data);
}
