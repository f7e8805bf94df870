// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <thread>

#include "ArchiveTestKit.h"
#include "archive/write/Tar.h"
#include "archive/write/ZipStreamTar.h"

using archivetest::ErrorOf;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::string ReadAll(IZipStream& s, std::size_t piece = 4096) {
    std::string out, buffer(piece, '\0');
    while (!s.IsEof()) out.append(buffer.data(), s.Read(buffer.data(), piece));
    return out;
}

std::string Gunzip(const std::string& path) {
    gzFile gz = gzopen(path.c_str(), "rb");
    std::string out;
    char piece[65536];
    int got;
    while ((got = gzread(gz, piece, sizeof piece)) > 0) out.append(piece, static_cast<std::size_t>(got));
    gzclose(gz);
    return out;
}

// Whether the header at `at` holds the name, size and a correct checksum.
void ExpectHeader(const std::string& tar, std::size_t at, const std::string& name, std::uint64_t size) {
    const std::string h = tar.substr(at, 512);
    EXPECT_EQ(h.substr(0, 100), name + std::string(100 - name.size(), '\0'));
    EXPECT_EQ(h.substr(100, 24), std::string("0000666\0" "0000000\0" "0000000\0", 24));
    char sizeField[13];
    std::snprintf(sizeField, sizeof sizeField, "%011llo", static_cast<unsigned long long>(size));
    EXPECT_EQ(h.substr(124, 12), std::string(sizeField, 12));
    EXPECT_EQ(h[147], '\0');
    EXPECT_EQ(h[155], '\0');
    EXPECT_EQ(h[156], '\0');
    EXPECT_EQ(h.substr(157), std::string(355, '\0'));
    unsigned sum = 0;
    for (std::size_t i = 0; i < 512; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
    char sumField[9];
    std::snprintf(sumField, sizeof sumField, "%07o", sum);
    EXPECT_EQ(h.substr(148, 8), std::string(sumField, 8)) << name;
}

}  // namespace

TEST(Tar, EntriesTakeWholeBlocksAndTwoZeroBlocksEnd) {
    TempDir dir;
    const std::string kilo = archivetest::NoiseBytes(1024), text = archivetest::TextBytes(1000);
    WriteFile(dir / "kilo", kilo);
    WriteFile(dir / "empty", "");
    const std::string block512(512, 'b');
    CTarFile_l entries = {
        CTarFile(text.data(), 1000, "Readme.txt"),       CTarFile(block512.data(), 512, "Exact.txt"),
        CTarFile("", 0, "Nothing.txt"),                   CTarFile((dir / "kilo").string(), "Kilo.bin"),
        CTarFile((dir / "empty").string(), "Empty.bin"),
    };
    CZipStreamTar stream(entries);
    EXPECT_EQ(stream.GetName(), "");
    const std::string tar = ReadAll(stream, 1000);
    ASSERT_EQ(tar.size(), 1536u + 1024 + 512 + 1536 + 512 + 1024);
    EXPECT_EQ(tar.substr(5120), std::string(1024, '\0'));
    ExpectHeader(tar, 0, "Readme.txt", 1000);
    EXPECT_EQ(tar.substr(512, 1000), text);
    EXPECT_EQ(tar.substr(1512, 24), std::string(24, '\0'));
    EXPECT_EQ(tar.substr(124, 12), std::string("00000001750\0", 12));
    ExpectHeader(tar, 1536, "Exact.txt", 512);
    ExpectHeader(tar, 2560, "Nothing.txt", 0);
    ExpectHeader(tar, 3072, "Kilo.bin", 1024);
    EXPECT_EQ(tar.substr(3584, 1024), kilo);
    ExpectHeader(tar, 4608, "Empty.bin", 0);
    struct stat st;
    ASSERT_EQ(::stat((dir / "kilo").c_str(), &st), 0);
    char timeField[13];
    std::snprintf(timeField, sizeof timeField, "%011llo", static_cast<unsigned long long>(st.st_mtime));
    EXPECT_EQ(tar.substr(3072 + 136, 12), std::string(timeField, 12));
    EXPECT_EQ(stream.GetName(), "Empty.bin");
    EXPECT_EQ(stream.Read(timeField, 1), 0u);
}

TEST(Tar, NamesMustBeShorterThanOneHundredBytes) {
    const std::string name99(99, 'n'), name100(100, 'n');
    CZipStreamTar ok({CTarFile("x", 1, name99)});
    EXPECT_EQ(ReadAll(ok).size(), 2048u);
    CZipStreamTar tooLong({CTarFile("x", 1, name100)});
    EXPECT_EQ(ErrorOf([&] { ReadAll(tooLong); }), name100 + " : Too long");
}

TEST(Tar, StreamMisuse) {
    CZipStreamTar s({});
    EXPECT_FALSE(s.IsEof());
    EXPECT_EQ(ReadAll(s), std::string(1024, '\0'));  // an empty archive is its end blocks
    EXPECT_TRUE(s.IsEof());
    EXPECT_FALSE(s.CanSeek());
    EXPECT_FALSE(s.CanWrite());
    EXPECT_EQ(ErrorOf([&] { s.Seek(0, 0); }), "Unable to seek tar stream");
    EXPECT_EQ(ErrorOf([&] { s.Tell(); }), "Unable to seek tar stream");
    EXPECT_EQ(ErrorOf([&] { s.Write("x", 1); }), "Unable to write tar stream");
    EXPECT_EQ(ErrorOf([&] { s.GetSize(); }), "Can't get size");
}

TEST(Tar, FileThatShrankFailsInsteadOfShiftingTheArchive) {
    TempDir dir;
    const auto path = dir / "shrinking";
    WriteFile(path, std::string(5000, 's'));
    CZipStreamTar s({CTarFile(path.string(), "shrinking")});
    char first;
    s.Read(&first, 1);  // header made, file opened
    std::filesystem::resize_file(path, 100);
    EXPECT_EQ(ErrorOf([&] { ReadAll(s); }), path.string() + " : File size changed");
}

TEST(Tar, SaveWritesPlainAndGzipWithProgress) {
    TempDir dir;
    const std::string text = archivetest::TextBytes(1000), half(512, 'h');
    WriteFile(dir / "thousand", archivetest::TextBytes(1000, 3));
    const CTarFile_l entries = {CTarFile((dir / "thousand").string(), "Thousand.txt"),
                                CTarFile(half.data(), half.size(), "Half.txt")};
    CTar tar(entries);
    EXPECT_EQ(tar.EstimateSize(), 4072u);
    // The memory entry is stamped with the time of writing: the archive is
    // the reference stream made just before or just after it.
    const auto reference = [&] {
        CZipStreamTar stream(entries);
        return ReadAll(stream);
    };
    const std::string expected = reference();

    const std::string plain = (dir / "a.tar").string(), packed = (dir / "a.tar.gz").string();
    for (bool gzip : {false, true}) {
        CZipNotification n;
        n.SetDone(true);
        const std::string before = reference();
        gzip ? tar.SaveGzip(packed, &n) : tar.SaveTar(plain, &n);
        const std::string output = gzip ? Gunzip(packed) : ReadFile(plain);
        EXPECT_TRUE(output == before || output == reference());
        EXPECT_EQ(n.GetTask(), "Saving TAR archive");
        EXPECT_EQ(n.GetTotalFiles(), 2);
        EXPECT_EQ(n.GetFilesDone(), 2);
        EXPECT_EQ(n.GetFileName(), "Half.txt");
        EXPECT_EQ(n.GetFileBytes(), 512);
        EXPECT_EQ(n.GetFileBytesDone(), 512);
        EXPECT_EQ(n.GetTotalBytes(), 4072u);
        EXPECT_EQ(n.GetTotalBytesDone(), expected.size());
        EXPECT_FALSE(n.IsDone());
    }

    // An existing file is replaced; an empty list gives an archive of the
    // two end blocks alone.
    CTar empty({});
    empty.SaveTar(plain, nullptr);
    empty.SaveGzip(packed, nullptr);
    EXPECT_EQ(ReadFile(plain), std::string(1024, '\0'));
    EXPECT_EQ(ReadFile(packed).substr(0, 2), "\x1f\x8b");
    EXPECT_EQ(Gunzip(packed), std::string(1024, '\0'));
}

TEST(Tar, CancelStopsBothWritersAndKeepsAClosedOutput) {
    TempDir dir;
    const std::string big(32 << 20, 'z');
    CTar tar({CTarFile(big.data(), big.size(), "Big.bin")});
    for (bool gzip : {false, true}) {
        const std::string path = (dir / (gzip ? "c.tar.gz" : "c.tar")).string();
        CZipNotification n;
        std::thread canceller([&] {
            while (n.GetTotalBytesDone() == 0) std::this_thread::yield();
            n.SetCancel(true);
        });
        gzip ? tar.SaveGzip(path, &n) : tar.SaveTar(path, &n);
        canceller.join();
        EXPECT_LT(n.GetTotalBytesDone(), big.size()) << gzip;
        const std::string written = gzip ? Gunzip(path) : ReadFile(path);
        EXPECT_EQ(written.size(), n.GetTotalBytesDone()) << gzip;

        // A cancel made before the save is kept: nothing is written.
        n.SetCancel(true);
        gzip ? tar.SaveGzip(path, &n) : tar.SaveTar(path, &n);
        EXPECT_EQ(n.GetTotalBytesDone(), 0u) << gzip;
        EXPECT_EQ((gzip ? Gunzip(path) : ReadFile(path)).size(), 0u) << gzip;
    }
}

TEST(Tar, FailuresDeleteTheOutput) {
    TempDir dir;
    const std::string missing = (dir / "missing").string();
    WriteFile(dir / "noise", archivetest::NoiseBytes(400000));
    const std::string out = (dir / "out.tar").string();
    CTar withMissing({CTarFile(missing, "m")});
    EXPECT_EQ(ErrorOf([&] { withMissing.SaveTar(out, nullptr); }), missing + " : No such file or directory");
    EXPECT_FALSE(std::filesystem::exists(out));

    CTar big({CTarFile((dir / "noise").string(), "noise")});
    archivetest::FileSizeLimit limit(100000);
    for (bool gzip : {false, true}) {
        EXPECT_EQ(ErrorOf([&] { gzip ? big.SaveGzip(out, nullptr) : big.SaveTar(out, nullptr); }),
                  out + " : File too large")
            << gzip;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}
