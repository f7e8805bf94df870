// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <ctime>

#include "ArchiveTestKit.h"
#include "archive/Crc32.h"
#include "archive/write/Zip.h"
#include "archive/ZipStreamFile.h"
#include "foundation/Error.h"

using archivetest::ErrorOf;
using archivetest::Inflate;
using archivetest::U16;
using archivetest::U32;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Saves archives with CZip and checks the written bytes against the ZIP layout. SaveToString
// returns the file as a string, ParseZip turns it into a ZipArchive of ZipEntry records while
// comparing local and central headers, and the tests then inflate the packed data and compare
// checksums. One test saves to a pipe to cover output that cannot seek, and CCancellingStream
// stops a save from inside a read. The remaining cases cover names, levels, progress counts, DOS
// times and the messages of refused or failed calls.
struct ZipEntry {
    std::string name;
    std::uint16_t flag = 0, centralFlag = 0, method = 0, dosTime = 0, dosDate = 0;
    std::uint32_t crc = 0, packedSize = 0, size = 0, offset = 0;
    std::string packed;      // raw deflate data
    std::string descriptor;  // the 12 bytes after the data, when flagged
};

struct ZipArchive {
    std::vector<ZipEntry> entries;
    std::string comment;
    std::uint32_t dirOffset = 0, dirSize = 0;
};

// Reads an archive as this library writes it (no extra fields, comments
// only in the end record) and checks that local and central records agree.
// Entries past `written` (left out by a cancel) are read from the central
// directory only.
ZipArchive ParseZip(const std::string& zip, std::size_t written = 0xFFFF) {
    ZipArchive a;
    // The end record is 22 bytes without a comment, so this is the last place it can start. A
    // comment pushes it towards the front, and the loop steps back until the signature matches.
    // The input must contain an end record, as the signature is the only stop.
    std::size_t end = zip.size() - 22;
    while (U32(zip, end) != 0x06054B50u) --end;
    const std::uint16_t count = U16(zip, end + 10);
    // The count for this disk and the count for the whole archive agree only when the archive is
    // in one piece.
    EXPECT_EQ(U16(zip, end + 8), count);
    a.dirSize = U32(zip, end + 12);
    a.dirOffset = U32(zip, end + 16);
    a.comment = zip.substr(end + 22, U16(zip, end + 20));
    // The comment must run to the last byte of the file, and the directory must end exactly where
    // the end record starts, so no stray bytes fit between them.
    EXPECT_EQ(end + 22 + a.comment.size(), zip.size());
    EXPECT_EQ(a.dirOffset + a.dirSize, end);
    std::size_t at = a.dirOffset;
    for (int i = 0; i < count; ++i) {
        ZipEntry e;
        EXPECT_EQ(U32(zip, at), 0x02014B50u);
        // Version made by and version needed are both 20, which the format reads as 2.0.
        EXPECT_EQ(U16(zip, at + 4), 20);
        EXPECT_EQ(U16(zip, at + 6), 20);
        e.centralFlag = U16(zip, at + 8);
        e.method = U16(zip, at + 10);
        e.dosTime = U16(zip, at + 12);
        e.dosDate = U16(zip, at + 14);
        e.crc = U32(zip, at + 16);
        e.packedSize = U32(zip, at + 20);
        e.size = U32(zip, at + 24);
        const std::uint16_t nameLength = U16(zip, at + 28);
        // Bytes 30 to 41 hold the extra length, comment length, disk number and both attribute
        // fields. With the two lengths zero, the next record starts right after the name, which
        // the step of 46 + nameLength below relies on.
        EXPECT_EQ(zip.substr(at + 30, 12), std::string(12, '\0')) << "extra, comment, disk, attributes";
        e.offset = U32(zip, at + 42);
        e.name = zip.substr(at + 46, nameLength);
        at += 46 + nameLength;
        // The default of 0xFFFF is the highest count the 16-bit field can hold, so without an
        // argument each entry gets its local record checked. A skipped entry keeps flag 0 and
        // empty packed data.
        if (a.entries.size() >= written) {
            a.entries.push_back(e);
            continue;
        }

        const std::size_t local = e.offset;
        EXPECT_EQ(U32(zip, local), 0x04034B50u);
        e.flag = U16(zip, local + 6);
        EXPECT_EQ(e.flag, e.centralFlag);
        EXPECT_EQ(U16(zip, local + 8), e.method);
        EXPECT_EQ(U16(zip, local + 10), e.dosTime);
        EXPECT_EQ(U16(zip, local + 12), e.dosDate);
        EXPECT_EQ(zip.substr(local + 30, U16(zip, local + 26)), e.name);
        EXPECT_EQ(U16(zip, local + 28), 0);
        const std::size_t data = local + 30 + nameLength;
        e.packed = zip.substr(data, e.packedSize);
        // Bit 3 says the CRC and packed size were not known when the local header was written. The
        // header then holds zeros for them, and 12 bytes after the data carry the values, here
        // without a signature in front.
        if (e.flag & 8) {
            e.descriptor = zip.substr(data + e.packedSize, 12);
            EXPECT_EQ(U32(zip, local + 14), 0u);
            EXPECT_EQ(U32(zip, local + 18), 0u);
        } else {
            EXPECT_EQ(U32(zip, local + 14), e.crc);
            EXPECT_EQ(U32(zip, local + 18), e.packedSize);
        }
        // The uncompressed size is expected in the local header with or without a descriptor.
        EXPECT_EQ(U32(zip, local + 22), e.size);
        a.entries.push_back(e);
    }
    return a;
}

// Uses the library's own CCrc32, so a match shows that the writer summed the right bytes, not that
// the checksum algorithm itself is right.
std::uint32_t Crc(const std::string& s) {
    CCrc32 crc;
    return crc.Update(s.data(), s.size());
}

std::string SaveToString(CZip& zip, const TempDir& dir, CZipNotification* n = nullptr) {
    const auto path = dir / "out.zip";
    // Save refuses a path that already exists, so tests that save twice into one folder need the
    // earlier output gone.
    std::filesystem::remove(path);
    zip.Save(path.string(), n);
    return ReadFile(path);
}

// A source that presses Cancel when it is first read.
class CCancellingStream : public IZipStream {
public:
    // Keeps a reference, so the notification must outlive the stream.
    explicit CCancellingStream(CZipNotification& n) : n_(n) {}
    bool CanSeek() override { return false; }
    bool CanRead() override { return true; }
    bool CanWrite() override { return false; }
    void Seek(std::int64_t, int) override {}
    std::int64_t Tell() override { return 0; }
    bool IsEof() override { return given_ >= 100000; }
    std::size_t Read(void* buffer, std::size_t count) override {
        // The cancel is set before any data is handed over, so the save has received a full piece
        // of this entry by the time it can notice.
        n_.SetCancel(true);
        // Capping at what is left keeps given_ from passing 100000, so the subtraction cannot wrap
        // and a read at the end returns 0.
        const std::size_t n = std::min<std::size_t>(count, 100000 - given_);
        std::memset(buffer, 'c', n);
        given_ += n;
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::string GetName() override { return "cancelling"; }
    std::int64_t GetSize() override { return 100000; }

private:
    CZipNotification& n_;
    std::size_t given_ = 0;
};

}  // namespace

TEST(Zip, EmptyArchiveIsTheEndRecord) {
    TempDir dir;
    CZip zip;
    const std::string empty = SaveToString(zip, dir);
    // The signature's 4 bytes and 18 zeros make the 22-byte record. The explicit lengths matter,
    // as the zero bytes would otherwise end the strings early.
    EXPECT_EQ(empty, std::string("PK\x05\x06", 4) + std::string(18, '\0'));
    zip.SetComment("Hi there");
    const std::string commented = SaveToString(zip, dir);
    // 22 bytes plus the 8 of "Hi there". The length field sits at offset 20, directly before the
    // text.
    ASSERT_EQ(commented.size(), 30u);
    EXPECT_EQ(U16(commented, 20), 8);
    EXPECT_EQ(commented.substr(22), "Hi there");
    zip.SetComment("");
    EXPECT_EQ(SaveToString(zip, dir), empty);
}

TEST(Zip, SingleFileEntryLayout) {
    TempDir dir;
    const std::string data = archivetest::TextBytes(5000);
    WriteFile(dir / "DM-Foo.unr", data);
    CZip zip;
    zip.AddFile(CZipFlags(9), (dir / "DM-Foo.unr").string(), "Maps/DM-Foo.unr");
    const std::string bytes = SaveToString(zip, dir);
    const ZipArchive a = ParseZip(bytes);
    ASSERT_EQ(a.entries.size(), 1u);
    const ZipEntry& e = a.entries[0];
    EXPECT_EQ(e.offset, 0u);
    EXPECT_EQ(e.method, 8);
    // Level 9 sets bit 1 alone. Bit 3 stays clear because a regular file lets the writer go back
    // and complete the header.
    EXPECT_EQ(e.flag, 0x0002);
    EXPECT_EQ(e.size, 5000u);
    EXPECT_EQ(e.crc, Crc(data));
    EXPECT_EQ(Inflate(e.packed), data);
    // The name has 15 characters: 46 + 15 = 61 for the central record, and 30 + 15 = 45 for the
    // local header in front of the data.
    EXPECT_EQ(a.dirSize, 61u);
    EXPECT_EQ(a.dirOffset, 45 + e.packedSize);
    EXPECT_EQ(bytes.size(), 45 + e.packedSize + 61 + 22);
    EXPECT_EQ(bytes.substr(4, 2), std::string("\x14\x00", 2));
}

TEST(Zip, BitFlagFollowsTheLevel) {
    // Bits 1 and 2 record the level group: up to 1 gives 6, 2 and 3 give 4, 4 to 7 give 0, and
    // from 8 on 2. The values -3 and 15 check that levels outside 0 to 9 fall in with the nearest
    // end.
    const struct {
        int level;
        std::uint16_t flag;
    } cases[] = {{-3, 6}, {0, 6}, {1, 6}, {2, 4}, {3, 4}, {4, 0}, {7, 0}, {8, 2}, {9, 2}, {15, 2}};
    TempDir dir;
    WriteFile(dir / "f", "some bytes some bytes");
    for (const auto& c : cases) {
        CZip zip;
        zip.AddFile(CZipFlags(c.level), (dir / "f").string(), "file");
        zip.AddMemory(CZipFlags(c.level), "mem", 3, "memory");
        const ZipArchive a = ParseZip(SaveToString(zip, dir));
        EXPECT_EQ(a.entries[0].flag, c.flag) << c.level;
        EXPECT_EQ(a.entries[1].flag, c.flag) << c.level;
    }
}

// Names whose bytes above 127 form valid UTF-8 carry bit 11 in both headers.
TEST(Zip, Utf8NamesAreMarked) {
    // Plain ASCII needs no mark. The refused names are a lone Latin-1 byte, a three-byte sequence
    // cut short, an overlong slash, a surrogate, and a code point above U+10FFFF.
    const struct {
        const char* name;
        bool utf8;
    } cases[] = {
        {"Maps/DM-Foo.unr", false}, {"Caf\xC3\xA9.txt", true},   {"\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"Caf\xE9.txt", false},     {"\xE2\x82", false},         {"\xC0\xAF", false},
        {"\xED\xA0\x80", false},    {"\xF4\x90\x80\x80", false},
    };
    TempDir dir;
    for (const auto& c : cases) {
        CZip zip;
        zip.AddMemory(CZipFlags(9), "mem", 3, c.name);
        const std::string bytes = SaveToString(zip, dir);
        const ZipArchive a = ParseZip(bytes);
        // 0x0800 is bit 11, and 0x0002 comes from level 9, so the mark must be added to the level
        // bits and not replace them.
        const std::uint16_t expected = c.utf8 ? 0x0802 : 0x0002;
        EXPECT_EQ(a.entries[0].flag, expected) << c.name;
        EXPECT_EQ(U16(bytes, 6), expected) << c.name;  // the local header's
    }
}

TEST(Zip, LevelZeroIsDeflateOfStoredBlocks) {
    TempDir dir;
    const std::string data = archivetest::TextBytes(40000);
    WriteFile(dir / "f", data);
    CZip zip;
    zip.AddFile(CZipFlags(0), (dir / "f").string(), "f");
    const ZipEntry e = ParseZip(SaveToString(zip, dir)).entries.at(0);
    EXPECT_EQ(e.method, 8);
    // Bits 1 and 2 of the first deflate byte give the block type, and 00 means stored. The entry's
    // method still says deflate.
    EXPECT_EQ(e.packed[0] & 0x06, 0) << "first block is not a stored block";
    // Stored blocks copy the data and add their own headers, so the result is larger than the
    // input.
    EXPECT_GT(e.packedSize, 40000u);
    EXPECT_EQ(Inflate(e.packed), data);
}

TEST(Zip, MemoryEntriesAreDeflatedAtLevelEight) {
    TempDir dir;
    const std::string data = archivetest::TextBytes(100000);
    CZip zip;
    // Level 0 is asked for, yet the data must come out compressed. Only the flag follows the
    // request, as 0x0006 shows, so the flag does not tell how a memory entry was packed.
    zip.AddMemory(CZipFlags(0), data.data(), data.size(), "Readme.txt");
    const ZipEntry e = ParseZip(SaveToString(zip, dir)).entries.at(0);
    EXPECT_EQ(e.flag, 0x0006);
    EXPECT_EQ(e.crc, Crc(data));
    EXPECT_EQ(Inflate(e.packed), data);
    EXPECT_LT(e.packedSize, data.size() / 3) << "not compressed at level 8";
}

TEST(Zip, EmptySourcesGiveTheEmptyDeflateStream) {
    TempDir dir;
    WriteFile(dir / "empty", "");
    CZip zip;
    zip.AddFile(CZipFlags(6), (dir / "empty").string(), "empty file");
    zip.AddMemory(CZipFlags(6), "", 0, "empty memory");
    for (const ZipEntry& e : ParseZip(SaveToString(zip, dir)).entries) {
        // The byte 03 marks a final block with fixed Huffman codes, and the end-of-block code
        // follows at once. This is the shortest complete stream, and the CRC of no bytes is 0.
        EXPECT_EQ(e.packed, std::string("\x03\x00", 2)) << e.name;
        EXPECT_EQ(e.crc, 0u);
        EXPECT_EQ(e.size, 0u);
    }
}

TEST(Zip, SameNameReplacesAndCaseMatters) {
    TempDir dir;
    CZip zip;
    zip.AddMemory(CZipFlags(), "1", 1, "A");
    zip.AddMemory(CZipFlags(), "2", 1, "B");
    zip.AddMemory(CZipFlags(), "3", 1, "a");
    // Adding "A" again drops the first entry and appends the new one, so the order becomes B, a, A
    // and not A, B, a. The lower-case "a" is a separate entry.
    zip.AddMemory(CZipFlags(), "4", 1, "A");
    std::vector<std::string> names, texts;
    for (const ZipEntry& e : ParseZip(SaveToString(zip, dir)).entries) {
        names.push_back(e.name);
        texts.push_back(Inflate(e.packed));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a", "A"}));
    EXPECT_EQ(texts, (std::vector<std::string>{"2", "3", "4"}));
    zip.Remove("a");
    EXPECT_EQ(ParseZip(SaveToString(zip, dir)).entries.size(), 2u);
}

TEST(Zip, StreamThatCannotSeekGetsDataDescriptors) {
    TempDir dir;
    const std::string first = archivetest::NoiseBytes(20000), second = archivetest::TextBytes(30000);
    WriteFile(dir / "first", first);
    WriteFile(dir / "second", second);
    CZip zip;
    zip.AddFile(CZipFlags(9), (dir / "first").string(), "first");
    zip.AddMemory(CZipFlags(9), "mem", 3, "memory");
    zip.AddFile(CZipFlags(9), (dir / "second").string(), "second");
    archivetest::CPipeStream pipe("cat > " + ShellQuote((dir / "piped.zip").string()));
    zip.Save(pipe, nullptr);
    // The cat process writes the file on its own, so the pipe has to be closed and its status
    // checked before the file is read back.
    ASSERT_EQ(pipe.Close(), 0);
    const ZipArchive a = ParseZip(ReadFile(dir / "piped.zip"));
    ASSERT_EQ(a.entries.size(), 3u);
    const ZipEntry &f = a.entries[0], &m = a.entries[1], &s = a.entries[2];
    // 0x000A is level 9's bit 1 plus bit 3, as a pipe gives no way back to the header.
    EXPECT_EQ(f.flag, 0x000A);
    // Without bit 3, ParseZip requires the real CRC and packed size in the local header. On a pipe
    // that is only possible if memory data is packed before its header goes out.
    EXPECT_EQ(m.flag, 0x0002);
    EXPECT_EQ(s.flag, 0x000A);
    for (const ZipEntry* e : {&f, &s}) {
        EXPECT_EQ(U32(e->descriptor, 0), e->crc);
        EXPECT_EQ(U32(e->descriptor, 4), e->packedSize);
        EXPECT_EQ(U32(e->descriptor, 8), e->size);
    }
    // Each offset is 30 for the header, then the name, the packed data and, for file entries only,
    // the 12-byte descriptor.
    EXPECT_EQ(m.offset, 30 + 5 + f.packedSize + 12);
    EXPECT_EQ(s.offset, m.offset + 30 + 6 + m.packedSize);
    EXPECT_EQ(a.dirOffset, s.offset + 30 + 6 + s.packedSize + 12);
    EXPECT_EQ(Inflate(s.packed), second);
    EXPECT_EQ(s.crc, Crc(second));
}

TEST(Zip, DosDateAndTime) {
    std::tm tm{};
    tm.tm_year = 103;
    tm.tm_mon = 7;
    tm.tm_mday = 3;
    tm.tm_hour = 14;
    tm.tm_min = 16;
    tm.tm_sec = 14;
    // Lets mktime work out summer time. The fields are local time, so Set has to convert back in
    // the same zone for the test to hold everywhere.
    tm.tm_isdst = -1;
    CZipDateTime dt;
    dt.Set(std::mktime(&tm));
    // Time is 14 << 11 | 16 << 5 | 14 / 2 = 0x7207, as seconds are kept in steps of two. Date is
    // 23 years after 1980 << 9 | month 8 << 5 | day 3 = 0x2F03.
    EXPECT_EQ(dt.GetDosTime(), 0x7207);
    EXPECT_EQ(dt.GetDosDate(), 0x2F03);
    dt.Set(0);  // before 1980: the earliest DOS date
    EXPECT_EQ(dt.GetDosDate(), (1 << 5) | 1);
}

TEST(Zip, ProgressAndCancelInTheSecondOfThreeEntries) {
    TempDir dir;
    WriteFile(dir / "a", archivetest::TextBytes(50000));
    WriteFile(dir / "c", archivetest::TextBytes(70000));
    CZipNotification n;
    CCancellingStream cancelling(n);
    CZip zip;
    zip.AddFile(CZipFlags(), (dir / "a").string(), "a");
    zip.AddStream(CZipFlags(), cancelling, 100000, "b");
    zip.AddFile(CZipFlags(), (dir / "c").string(), "c");
    // Save returns normally after a cancel. Entries "a" and "b" have local headers, while "c" was
    // never reached and stands in the central directory alone, hence the 2.
    const ZipArchive a = ParseZip(SaveToString(zip, dir, &n), 2);
    ASSERT_EQ(a.entries.size(), 3u);
    EXPECT_EQ(a.entries[1].crc, 0u);
    EXPECT_EQ(a.entries[1].packedSize, 0u);
    EXPECT_EQ(n.GetFilesDone(), 1);
    EXPECT_EQ(n.GetTotalFiles(), 3);
    // 50000 + 100000 + 70000: the total covers all three sources, including those the cancel
    // leaves out.
    EXPECT_EQ(n.GetTotalBytes(), 220000u);
    // Done counts compressed chunks written: none of the cancelled entry's.
    EXPECT_EQ(n.GetTotalBytesDone(), 50000u);

    CZip plain;
    plain.AddFile(CZipFlags(), (dir / "a").string(), "a");
    plain.AddFile(CZipFlags(), (dir / "c").string(), "c");
    // A cancel made before the save is kept: nothing is compressed.
    SaveToString(plain, dir, &n);
    EXPECT_EQ(n.GetFilesDone(), 0);
    EXPECT_EQ(n.GetTotalBytesDone(), 0u);
    // Save does not clear a cancel itself, so the caller must do so before using the notification
    // again.
    n.SetCancel(false);
    SaveToString(plain, dir, &n);
    EXPECT_EQ(n.GetFilesDone(), 2);
    // 50000 + 70000. The counts start afresh with each save, while the per-file values keep those
    // of the last file.
    EXPECT_EQ(n.GetTotalBytesDone(), 120000u);
    EXPECT_EQ(n.GetFileBytes(), 70000);
    EXPECT_EQ(n.GetFileBytesDone(), 70000);
    EXPECT_EQ(n.GetTask(), "");
}

TEST(Zip, Failures) {
    TempDir dir;
    const std::string missing = (dir / "missing").string();
    const std::string vanishing = (dir / "vanishing").string();
    WriteFile(vanishing, "soon gone");
    WriteFile(dir / "exists.zip", "");
    // One byte more than a 16-bit length field can hold.
    const std::string big(65536, 'n');

    CZip zip;
    EXPECT_EQ(ErrorOf([&] { zip.AddFile(CZipFlags(), missing, "m"); }),
              missing + " : No such file or directory");
    // Refusals name the entry and the format's limit.
    EXPECT_EQ(ErrorOf([&] { zip.AddMemory(CZipFlags(), "x", 1, big); }),
              std::string(60, 'n') + "... : name too long for a ZIP: at most 65535 bytes");
    EXPECT_EQ(ErrorOf([&] { zip.SetComment(big); }), "Archive comment : too long for a ZIP: at most 65535 bytes");
    CZipStreamFile unopened(missing);
    // 1 << 32 does not fit the 32-bit size field. The file behind the stream does not exist, so
    // the refusal must come from the stated size before anything is opened.
    EXPECT_EQ(ErrorOf([&] { zip.AddStream(CZipFlags(), unopened, std::int64_t(1) << 32, "huge"); }),
              "huge : too big for a ZIP: at most 4 GiB \u2212 2 per file");
    // A refused add must leave no block behind. The next line then checks that the longest allowed
    // comment is accepted.
    EXPECT_TRUE(zip.GetBlocks().empty());
    zip.SetComment(std::string(65535, 'c'));

    EXPECT_EQ(ErrorOf([&] { zip.Save((dir / "exists.zip").string(), nullptr); }),
              (dir / "exists.zip").string() + " : File exists");

    // AddFile needs the file to exist, but its data is read during Save. A file removed in between
    // is reported then, under its own path and not the archive's.
    zip.AddFile(CZipFlags(), vanishing, "v");
    std::filesystem::remove(vanishing);
    EXPECT_EQ(ErrorOf([&] { zip.Save((dir / "v.zip").string(), nullptr); }),
              vanishing + " : No such file or directory");
}

TEST(Zip, FailedWriteIsReported) {
    TempDir dir;
    WriteFile(dir / "noise", archivetest::NoiseBytes(300000));
    CZip zip;
    zip.AddFile(CZipFlags(1), (dir / "noise").string(), "noise");
    const std::string out = (dir / "out.zip").string();
    // Set only after the 300000-byte source is written, since the limit would stop that too. Noise
    // hardly compresses, so the archive is sure to pass 100000 bytes.
    archivetest::FileSizeLimit limit(100000);
    EXPECT_NE(ErrorOf([&] { zip.Save(out, nullptr); }).find("File too large"), std::string::npos);
}
