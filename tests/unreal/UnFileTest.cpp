// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The package file: header, primitive reads, positioning, and that a file on
// disk and the same bytes in memory read alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PackageBuilder.h"
#include "ReaderFixtures.h"
#include "TestSupport.h"
#include "unreal/UnFile.h"

using namespace testsupport;
using namespace readertest;

namespace {

// A package of the version with `tail` appended; `at` is where the tail starts.
struct Tail {
    // The package and its tail in one buffer. It is declared before file, so it is destroyed after
    // the reader that was opened on it.
    std::string bytes;
    // Tests express expected positions as this offset plus the bytes consumed, so none of them
    // depends on how large the builder's package is.
    dword_t at;
    std::unique_ptr<CUnFile> file;

    // The size is noted before the tail is appended, and the file is opened only on the joined
    // bytes. After the final seek the first read of a test takes the first byte of the tail.
    Tail(std::uint16_t version, const std::string& tail) {
        bytes = PackageBuilder(version).Build();
        at = static_cast<dword_t>(bytes.size());
        bytes += tail;
        file = Open(bytes);
        file->Seek(at);
    }
};

}  // namespace

// Version 67 keeps its GUID in the heritage table, while version 68 keeps it in the header
// together with the generations. The same getters have to answer for both.
TEST(UnFile, ReadsHeaderOfBothLayouts) {
    PackageBuilder old(67, 3);
    // Three bits are set here, matching the three package flag queries below that must be true;
    // the fourth must stay false.
    old.SetPackageFlags(0x8011).SetGuid({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0, 0, 0, 0xFE, 0xDC});
    old.Name("None");
    old.Name("Core");
    auto f = Open(old.Build());
    EXPECT_EQ(f->GetSignature(), 0x9E2A83C1u);
    EXPECT_EQ(f->GetVersion(), 67);
    EXPECT_EQ(f->GetLicenseeMode(), 3);
    EXPECT_EQ(f->GetNameCount(), 2u);
    EXPECT_EQ(f->GetNameOffset(), old.Layout().nameOffset);
    EXPECT_EQ(f->GetHeritageOffset(), old.Layout().heritageOffset);
    // Taken from the heritage table, byte order unchanged.
    EXPECT_EQ(f->GetGuid(), "0123456789ABCDEF000000000000FEDC");
    EXPECT_TRUE(f->IsAllowDownload());
    EXPECT_FALSE(f->IsClientOptional());
    EXPECT_TRUE(f->IsUnsecure());
    EXPECT_TRUE(f->IsNeed());
    EXPECT_EQ(f->GetGenerationCount(), 0u);

    PackageBuilder current(68);
    current.SetGuid({0xA0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x0F});
    // Each pair is an export count followed by a name count. All four numbers differ, so swapped
    // columns or swapped rows would show in the two lists below.
    current.SetGenerations({{5, 7}, {9, 11}});
    f = Open(current.Build());
    EXPECT_EQ(f->GetGuid(), "A00102030405060708090A0B0C0D0E0F");
    EXPECT_EQ(f->GetHeritageCount(), 0u);
    EXPECT_EQ(f->GetGenerationExportCounts(), (dword_tl{5, 9}));
    EXPECT_EQ(f->GetGenerationNameCounts(), (dword_tl{7, 11}));

    // An empty generation table is valid: the package still opens and reports a count of 0.
    current.SetGenerations({});
    EXPECT_EQ(Open(current.Build())->GetGenerationCount(), 0u);
}

// The licensee word is 0xFFFF in each case. If it leaked into the version, even version 1 would be
// out of range.
TEST(UnFile, AcceptsVersionsOneTo300WhateverTheLicensee) {
    struct Case {
        std::uint16_t version;
        std::string error;
    };
    // Both limits are tried from both sides: 0 and 301 are refused, 1 and 300 open. 65535 is the
    // largest value the 16-bit field can hold.
    const Case cases[] = {
        {0, "CUnFile::CUnFile : CUnFile::Setup : pkg : Version out of range : 0"},
        {1, "(no error)"},
        {300, "(no error)"},
        {301, "CUnFile::CUnFile : CUnFile::Setup : pkg : Version out of range : 301"},
        {65535, "CUnFile::CUnFile : CUnFile::Setup : pkg : Version out of range : 65535"},
    };
    for (const Case& c : cases) {
        std::string bytes = PackageBuilder(c.version, 0xFFFF).Build();
        EXPECT_EQ(ErrorOf([&] { Open(bytes); }), c.error) << c.version;
    }
}

// The signature is checked first, so inputs of 0 and 3 bytes both fail on the same four-byte read.
// The signature in reversed byte order is refused like any foreign one.
TEST(UnFile, RefusesWhatIsNoPackage) {
    const std::string package = PackageBuilder(69).Build();
    struct Case {
        std::string bytes;
        std::string error;
    };
    const Case cases[] = {
        {"", "CUnFile::CUnFile : CUnFile::Setup : CUnFile::ReadDword : CUnFile::ReadRawData : pkg : "
             "Not enough data (wanted 4 bytes)"},
        {package.substr(0, 3), "CUnFile::CUnFile : CUnFile::Setup : CUnFile::ReadDword : CUnFile::ReadRawData : "
                               "pkg : Not enough data (wanted 4 bytes)"},
        {"\x9E\x2A\x83\xC1" + package.substr(4), "CUnFile::CUnFile : CUnFile::Setup : pkg : Not an Unreal package"},
        {"PK\x03\x04" + package.substr(4), "CUnFile::CUnFile : CUnFile::Setup : pkg : Not an Unreal package"},
        // Ends inside the generation table.
        {package.substr(0, 60), "CUnFile::CUnFile : CUnFile::Setup : CUnFile::ReadDword : CUnFile::ReadRawData : "
                                "pkg : Not enough data (wanted 4 bytes)"},
    };
    // The length labels a failing case, because the bytes themselves are mostly unprintable.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf([&] { Open(c.bytes); }), c.error) << c.bytes.size();
}

// Version 61 has to follow the heritage offset to get its GUID. The error names 16 bytes and no
// ReadDword, so the GUID is fetched as one block, and it is that read which fails.
TEST(UnFile, HeritageOffsetBeyondTheEndFailsToOpen) {
    PackageBuilder b(61);
    b.Overrides().heritageOffset = 0x7FFFFFF0;
    EXPECT_EQ(ErrorOf([&] { Open(b.Build()); }),
              "CUnFile::CUnFile : CUnFile::Setup : CUnFile::ReadRawData : pkg : Not enough data (wanted 16 bytes)");
}

// Two outcomes are told apart. A count of 0xFFFFFFFF is rejected before any entry is read, so no
// read method appears in the chain. A count of 100000 passes that check and fails where the data
// runs out.
TEST(UnFile, ImpossibleGenerationCountFailsWithoutAllocating) {
    PackageBuilder b(69);
    b.Overrides().generationCount = 0xFFFFFFFF;
    EXPECT_EQ(ErrorOf([&] { Open(b.Build()); }), "CUnFile::CUnFile : CUnFile::Setup : pkg : Out of memory");
    b.Overrides().generationCount = 100000;
    EXPECT_EQ(ErrorOf([&] { Open(b.Build()); }),
              "CUnFile::CUnFile : CUnFile::Setup : CUnFile::ReadDword : CUnFile::ReadRawData : pkg : "
              "Not enough data (wanted 4 bytes)");
}

TEST(UnFile, ReadsCompactIndices) {
    struct Case {
        std::string bytes;
        std::int32_t value;
        dword_t length;
    };
    // The first byte holds the sign in bit 7, a continuation mark in bit 6 and six value bits;
    // later bytes add seven bits each. So 7F 7F is 63 + (127 << 6) = 8191, and 41 80 01 is 1 + (1
    // << 13) = 8193. Five bytes carry 34 bits, of which the lowest 32 are kept.
    const Case cases[] = {
        {"\x05", 5, 1},
        {"\x85", -5, 1},
        {std::string("\x00", 1), 0, 1},
        {"\x40\x01", 64, 2},
        {"\xC0\x01", -64, 2},
        {"\x7F\x7F", 8191, 2},
        {"\x41\x80\x01", 1 + (1 << 13), 3},
        // Stops after the fourth continuation byte although its bit 7 is set.
        {"\x7F\xFF\xFF\xFF\xFF\x55", static_cast<std::int32_t>(0xFFFFFFFFu), 5},
        {"\x40\x80\x80\x80\x10", static_cast<std::int32_t>(0x80000000u), 5},
    };
    for (const Case& c : cases) {
        Tail t(69, c.bytes);
        EXPECT_EQ(t.file->ReadIndex(), c.value) << testing::PrintToString(c.bytes);
        EXPECT_EQ(t.file->Tell(), t.at + c.length);
    }
    // Round trip through the builder's encoder. 63 and 64 lie on either side of the step from one
    // byte to two, 8191 and 8192 on either side of the step to three.
    for (std::int32_t v : {0, 1, -1, 63, -63, 64, 8191, 8192, -1000000, 0x7FFFFFFF, -0x7FFFFFFF}) {
        Tail t(69, CompactIndex(v));
        EXPECT_EQ(t.file->ReadIndex(), v);
    }
    // Bit 6 announces another byte, but the file ends here.
    Tail cut(69, "\x40");
    EXPECT_EQ(ErrorOf([&] { cut.file->ReadIndex(); }),
              "CUnFile::ReadIndex : CUnFile::ReadByte : CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)");
}

TEST(UnFile, ReadsArrayIndices) {
    struct Case {
        std::string bytes;
        dword_t value;
        dword_t length;
    };
    // A first byte below 0x80 is the value itself. Otherwise the bytes are taken as a
    // little-endian word, 81 00 giving 129, and when the second byte has bit 6 set, as in 80 40 00
    // 00, as a whole dword. The top two bits of the dword are dropped, so FF FF FF FF gives
    // 0x3FFFFFFF.
    const Case cases[] = {
        {"\x7F", 127, 1},
        {std::string("\x81\x00", 2), 129, 2},
        {"\xFF\x3F", 0x3FFF, 2},
        {std::string("\x80\x40\x00\x00", 4), 0x4080, 4},
        {"\xFF\xFF\xFF\xFF", 0x3FFFFFFF, 4},
    };
    for (const Case& c : cases) {
        // The extra bytes let a reader that takes too much succeed, so that the position check
        // below catches it.
        Tail t(69, c.bytes + "tail");
        EXPECT_EQ(t.file->ReadArrIdx(), c.value);
        EXPECT_EQ(t.file->Tell(), t.at + c.length);
    }
    // The second byte asks for the four-byte form. The dword is read from the first byte again, so
    // three bytes are too few and the message says 4.
    Tail cut(69, "\x80\x40\x00");
    EXPECT_EQ(ErrorOf([&] { cut.file->ReadArrIdx(); }),
              "CUnFile::ReadArrIdx : CUnFile::ReadDword : CUnFile::ReadRawData : pkg : "
              "Not enough data (wanted 4 bytes)");
}

TEST(UnFile, ReadsTextsByVersion) {
    {
        // The count 5 includes the closing zero, so count and text take 6 bytes. The literal is
        // split because a hex escape would otherwise swallow the letters a to d as digits.
        Tail t(68, std::string("\x05" "abcd\0rest", 10));
        EXPECT_EQ(t.file->ReadText(1023), "abcd");
        EXPECT_EQ(t.file->Tell(), t.at + 6);
    }
    {
        // Up to version 63 there is no count: the text runs to its zero, which is consumed too,
        // making 5 bytes.
        Tail t(63, std::string("abcd\0rest", 9));
        EXPECT_EQ(t.file->ReadText(1023), "abcd");
        EXPECT_EQ(t.file->Tell(), t.at + 5);
    }
    {
        // A stored zero inside the counted bytes ends the text.
        Tail t(69, std::string("\x04" "a\0bc", 5));
        EXPECT_EQ(t.file->ReadText(1023), "a");
        // All four counted bytes are consumed although the text stops at the second, so the next
        // read starts behind the whole field.
        EXPECT_EQ(t.file->Tell(), t.at + 5);
    }
    {
        // A count of 0 has no terminator behind it; only the count byte is taken and the x stays
        // unread.
        Tail t(69, std::string("\x00" "x", 2));
        EXPECT_EQ(t.file->ReadText(1023), "");
        EXPECT_EQ(t.file->Tell(), t.at + 1);
    }
    // Version 64 already counts its texts. The stored 5 is compared with the limit of 4 before the
    // text is read.
    Tail tooLong(64, "\x05" "abcd");
    EXPECT_EQ(ErrorOf([&] { tooLong.file->ReadText(4); }), "CUnFile::ReadText : Invalid data (text size too big)");
    Tail unterminated(63, "abcdefgh");
    EXPECT_EQ(ErrorOf([&] { unterminated.file->ReadText(4); }),
              "CUnFile::ReadText : Invalid data (no text terminator found)");
    // The limit includes the terminator: three letters and the zero just fit into 4.
    Tail fits(63, std::string("abc\0", 4));
    EXPECT_EQ(fits.file->ReadText(4), "abc");
    Tail cut(63, "abc");
    EXPECT_EQ(ErrorOf([&] { cut.file->ReadText(1023); }),
              "CUnFile::ReadText : CUnFile::ReadByte : CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)");
}

TEST(UnFile, ReadsLittleEndianValuesAndFailsPastTheEnd) {
    // The reads below split these 11 bytes into 1, 2, 4 and 4. The last four, 00 00 80 3F, are
    // 0x3F800000, which is 1.0 as a float.
    Tail t(69, std::string("\x01\x02\x03\x04\x05\x06\x07\x00\x00\x80\x3F", 11));
    EXPECT_EQ(t.file->ReadByte(), 0x01);
    EXPECT_EQ(t.file->ReadWord(), 0x0302);
    EXPECT_EQ(t.file->ReadDword(), 0x07060504u);
    EXPECT_EQ(t.file->ReadFloat(), 1.0f);

    // Positioning past the end is allowed; the next read fails.
    t.file->Seek(0xFFFFFFF0u);
    EXPECT_EQ(t.file->Tell(), 0xFFFFFFF0u);
    // Must be 0 and not the wrapped result of size minus position.
    EXPECT_EQ(t.file->GetRemaining(), 0u);
    EXPECT_EQ(ErrorOf([&] { t.file->ReadByte(); }),
              "CUnFile::ReadByte : CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)");
    EXPECT_EQ(ErrorOf([&] { t.file->ReadFloat(); }),
              "CUnFile::ReadFloat : CUnFile::ReadRawData : pkg : Not enough data (wanted 4 bytes)");
}

TEST(UnFile, LongReadNamesTheWholeSize) {
    Tail t(69, std::string(19000, 'x'));
    std::vector<byte_t> buffer(20000, 0xAA);
    EXPECT_EQ(ErrorOf([&] { t.file->ReadRawData(buffer.data(), buffer.size()); }),
              "CUnFile::ReadRawData : pkg : Not enough data (wanted 20000 bytes)");
    // Start over from the tail, so that the second read does not depend on where the failed one
    // left the position or what it put into the buffer.
    t.file->Seek(t.at);
    std::fill(buffer.begin(), buffer.end(), 0xAA);
    t.file->ReadRawData(buffer.data(), 19000);
    EXPECT_EQ(buffer[18999], 'x');
    EXPECT_EQ(buffer[19000], 0xAA);  // untouched beyond the size asked for
    // The file is now exactly at its end. Asking for nothing must still succeed there, even
    // without a buffer.
    t.file->ReadRawData(nullptr, 0);
}

TEST(UnFile, FileOnDiskReadsLikeTheSameBytesInMemory) {
    TempDir dir;
    const std::string path = (dir / "pkg").string();
    PackageBuilder b(69);
    b.Name("None");
    // The tail starts with the array indices 127 and 129 in three bytes. The second step takes 3 +
    // 8195 = 8198 of the 9003 tail bytes, a short read followed by a long one.
    std::string bytes = b.Build() + std::string("\x7F\x81\x00", 3) + std::string(9000, 'y');

    // Each step reads from a file positioned at the tail and records what it saw.
    const std::function<std::string(CUnFile&)> steps[] = {
        [](CUnFile& f) { return std::to_string(f.ReadArrIdx()) + "," + std::to_string(f.ReadArrIdx()); },
        [](CUnFile& f) {
            std::vector<byte_t> buf(8195);
            f.ReadRawData(buf.data(), 3);
            f.ReadRawData(buf.data(), buf.size());
            return std::string("read");
        },
        [](CUnFile& f) {
            // Ten bytes past the end in either source, so this step checks that the failures
            // agree.
            f.Seek(static_cast<dword_t>(f.GetSize() + 10));
            return std::to_string(f.ReadWord());
        },
    };
    // The full data, one byte less, and lengths that cut into the package itself; with 2 bytes not
    // even the signature is complete.
    for (std::size_t cut : {bytes.size(), bytes.size() - 1, std::size_t(70), std::size_t(30), std::size_t(2)}) {
        std::string data = bytes.substr(0, cut);
        WriteFile(path, data);
        for (const auto& step : steps) {
            // Turns a run into one string, either what the step saw and the final position, or the
            // error message. Opening happens inside the try, so failures to open are compared as
            // well.
            auto run = [&](auto open) {
                try {
                    std::unique_ptr<CUnFile> f = open();
                    f->Seek(static_cast<dword_t>(b.Layout().size));
                    std::string seen = step(*f);
                    return seen + " at " + std::to_string(f->Tell());
                } catch (const CError& e) {
                    return std::string(e.GetMessage());
                }
            };
            // The reader in memory is given the same path as its name, because error messages
            // contain the name and would differ otherwise.
            EXPECT_EQ(run([&] { return std::make_unique<CUnFile>(path); }),
                      run([&] { return std::make_unique<CUnFile>(path, Span(data)); }))
                << "cut at " << cut;
        }
    }
}

TEST(UnFile, MissingFileFailsWithItsPath) {
    TempDir dir;
    const std::string missing = (dir / "missing.u").string();
    // The chain has no CUnFile::Setup: both paths fail before a header is looked at, with the
    // system's own error text.
    EXPECT_EQ(ErrorOf([&] { CUnFile f(missing); }),
              "CUnFile::CUnFile : " + missing + " : No such file or directory");
    EXPECT_EQ(ErrorOf([&] { CUnFile f(dir.Path().string()); }),
              "CUnFile::CUnFile : " + dir.Path().string() + " : Is a directory");
}
