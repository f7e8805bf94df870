// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "ArchiveTestKit.h"
#include "archive/write/GzipFile.h"
#include "archive/write/Tar.h"
#include "archive/ZipStreamFile.h"
#include "foundation/Error.h"

using archivetest::ErrorOf;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(ZipStreamFile, PathIsRequired) {
    EXPECT_EQ(ErrorOf([] { CZipStreamFile s(static_cast<const char*>(nullptr)); }), "File name neeeded");
    EXPECT_EQ(ErrorOf([] { CZipStreamFile s(""); }), "File name needed");
}

TEST(ZipStreamFile, UnopenedStreamRefusesEverything) {
    TempDir dir;
    const std::string path = (dir / "a.bin").string();
    CZipStreamFile s(path);
    EXPECT_FALSE(s.CanSeek());
    EXPECT_FALSE(s.CanRead());
    EXPECT_FALSE(s.CanWrite());
    char byte = 0;
    const std::string expected = path + " : Stream not open";
    EXPECT_EQ(ErrorOf([&] { s.Seek(0, 0); }), expected);
    EXPECT_EQ(ErrorOf([&] { s.Tell(); }), expected);
    EXPECT_EQ(ErrorOf([&] { s.IsEof(); }), expected);
    EXPECT_EQ(ErrorOf([&] { s.Read(&byte, 1); }), expected);
    EXPECT_EQ(ErrorOf([&] { s.Write(&byte, 1); }), expected);
    EXPECT_EQ(ErrorOf([&] { s.GetSize(); }), path + " : No such file or directory");
}

TEST(ZipStreamFile, CreateNewNeverOverwrites) {
    TempDir dir;
    const auto path = dir / "exists.zip";
    WriteFile(path, "");
    CZipStreamFile s(path.string());
    EXPECT_EQ(ErrorOf([&] { s.CreateNew(); }), path.string() + " : File exists");
    EXPECT_FALSE(s.CanWrite());

    CZipStreamFile missingDir((dir / "no" / "such.zip").string());
    EXPECT_EQ(ErrorOf([&] { missingDir.CreateNew(); }),
              (dir / "no" / "such.zip").string() + " : No such file or directory");
}

TEST(ZipStreamFile, WriteSeekAndRead) {
    TempDir dir;
    const std::string path = (dir / "w.bin").string();
    {
        CZipStreamFile w(path);
        w.CreateNew();
        EXPECT_TRUE(w.CanWrite());
        EXPECT_EQ(ErrorOf([&] { w.CreateNew(); }), path + " : Stream already open");
        EXPECT_EQ(w.Write("abcdef", 6), 6u);
        w.Seek(1, 0);
        w.Write("XY", 2);
        w.Seek(0, 2);
        EXPECT_EQ(w.Tell(), 6);
        w.Close();
    }
    EXPECT_EQ(ReadFile(path), "aXYdef");

    CZipStreamFile r(path);
    r.OpenRead();
    EXPECT_FALSE(r.CanWrite());
    EXPECT_EQ(ErrorOf([&] { r.Write("z", 1); }), path + " : Stream is read only");
    EXPECT_EQ(r.Write("z", 0), 0u);
    EXPECT_EQ(r.GetSize(), 6);
}

TEST(ZipStreamFile, EndIsSeenOnlyByTheReadPastIt) {
    TempDir dir;
    const auto path = dir / "16k.bin";
    WriteFile(path, std::string(16384, 'q'));
    CZipStreamFile r(path.string());
    r.OpenRead();
    std::vector<char> buffer(16384);
    EXPECT_EQ(r.Read(buffer.data(), buffer.size()), 16384u);
    EXPECT_FALSE(r.IsEof());
    EXPECT_EQ(r.Read(buffer.data(), buffer.size()), 0u);
    EXPECT_TRUE(r.IsEof());
}

TEST(ZipStreamFile, FailedWriteNamesPathAndSystemText) {
    TempDir dir;
    const std::string path = (dir / "big.bin").string();
    archivetest::FileSizeLimit limit(65536);
    CZipStreamFile s(path);
    s.CreateNew();
    const std::string piece(40000, 'b');
    // Buffered bytes may reach the disk only when the stream is closed.
    EXPECT_EQ(ErrorOf([&] {
                  for (int i = 0; i < 4; ++i) s.Write(piece.data(), piece.size());
                  s.Close();
              }),
              path + " : File too large");
}

TEST(ZipStreamFile, CopyFromCopiesInPiecesAndReportsShortSources) {
    TempDir dir;
    const std::string data = archivetest::NoiseBytes(20000);
    WriteFile(dir / "src20000", data);
    WriteFile(dir / "src10000", data.substr(0, 10000));
    {
        CZipStreamFile src((dir / "src20000").string()), dst((dir / "dst1").string());
        src.OpenRead();
        dst.CreateNew();
        dst.CopyFrom(src, 20000);
        dst.CopyFrom(src, 0);
        dst.Close();
    }
    EXPECT_EQ(ReadFile(dir / "dst1"), data);

    CZipStreamFile src((dir / "src10000").string()), dst((dir / "dst2").string());
    src.OpenRead();
    dst.CreateNew();
    EXPECT_EQ(ErrorOf([&] { dst.CopyFrom(src, 20000); }), (dir / "src10000").string() + " : Not enough data");
    dst.Close();
    EXPECT_EQ(ReadFile(dir / "dst2"), data.substr(0, 8192));
}

// Every writer makes its file new: a symbolic link planted at the name it
// writes is never written through, whatever it points at.
TEST(ArchiveWriters, NeverWriteThroughALinkAtTheirName) {
    TempDir dir;
    WriteFile(dir / "victim", "keep");
    const std::string out = (dir / "out").string();
    const std::pair<const char*, std::function<void()>> writers[] = {
        {"zip file", [&] { CZipStreamFile(out).CreateNew(); }},
        {"gzip file", [&] { CGzipFile(out, 6).Close(); }},
        {"tar", [&] { CTar({}).SaveTar(out, nullptr); }},
        {"tar.gz", [&] { CTar({}).SaveGzip(out, nullptr); }},
    };
    for (const auto& [name, write] : writers) {
        std::filesystem::remove(out);
        std::filesystem::create_symlink(dir / "victim", out);
        try {
            write();
        } catch (const CError&) {
        }
        EXPECT_EQ(ReadFile(dir / "victim"), "keep") << name;
    }
}
