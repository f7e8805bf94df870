// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "ArchiveTestKit.h"
#include "archive/Crc32.h"
#include "archive/Deflate.h"
#include "archive/UmodCrc32.h"

using archivetest::ErrorOf;

namespace {

// Reference values computed bit by bit, independent of the table code.
std::uint32_t BitwiseCrc(const std::string& s, bool reflected) {
    // Both variants start with all bits set and invert the result, so an empty string gives 0.
    // They differ in bit order: the reflected one feeds each byte in at the low end and shifts
    // right, the other feeds it in at the high end and shifts left. 0xEDB88320 is 0x04C11DB7 with
    // its bits reversed.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : s) {
        if (reflected) {
            c ^= b;
            for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        } else {
            c ^= std::uint32_t(b) << 24;
            for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
        }
    }
    return ~c;
}

template <typename Crc>
std::uint32_t InPieces(const std::string& s, std::size_t piece) {
    // One Crc object carries its state across the pieces, so the result must equal that of a
    // single Update. An empty string makes no Update call and gives the value of a new object.
    Crc crc;
    for (std::size_t at = 0; at < s.size(); at += piece) crc.Update(s.data() + at, std::min(piece, s.size() - at));
    return crc.GetValue();
}

std::string Inflate(const std::vector<unsigned char>& raw) {
    z_stream z{};
    inflateInit2(&z, -15);
    // The whole output has to fit in this 1 MiB, because inflate is called just once with
    // Z_FINISH. A longer result would not reach Z_STREAM_END and would come back as "<bad
    // stream>".
    std::string out(1 << 20, '\0');
    z.next_in = const_cast<unsigned char*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = reinterpret_cast<unsigned char*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : "<bad stream>";
}

// Drives the codec the way the ZIP writer does, with a small output buffer
// so that End needs several calls.
std::vector<unsigned char> Deflate(CDeflate& codec, const std::string& in, int level, std::size_t outPiece) {
    std::vector<unsigned char> result, out(outPiece);
    codec_io_s io;
    io.level = level;
    io.next_in = reinterpret_cast<const unsigned char*>(in.data());
    io.avail_in = static_cast<std::uint32_t>(in.size());
    // The body runs at least once, so Compress is called for empty input too, and the level
    // reaches the codec before End. The loop stops when the input is taken. Output may still be
    // held in the codec at that point, and the End loop below collects it.
    do {
        io.next_out = out.data();
        io.avail_out = static_cast<std::uint32_t>(out.size());
        codec.Compress(io);
        // The codec advances next_out, so the bytes from the start of out up to it are what this
        // call produced.
        result.insert(result.end(), out.data(), io.next_out);
    } while (io.avail_in);
    bool done = false;
    while (!done) {
        io.next_out = out.data();
        io.avail_out = static_cast<std::uint32_t>(out.size());
        done = codec.End(io);
        result.insert(result.end(), out.data(), io.next_out);
    }
    return result;
}

}  // namespace

TEST(Crc32, KnownValuesAndPieces) {
    EXPECT_EQ(InPieces<CCrc32>("123456789", 100), 0xCBF43926u);
    EXPECT_EQ(InPieces<CUmodCrc32>("123456789", 100), 0xFC891918u);
    EXPECT_EQ(CCrc32().GetValue(), 0u);
    EXPECT_EQ(CUmodCrc32().GetValue(), 0u);
    // Lengths around the eight-byte stride, fed whole and in awkward pieces.
    const std::string data = archivetest::NoiseBytes(1000, 9);
    // With a stride of eight, 7, 8 and 9 are just under, at and just over one step, and 15, 16 and
    // 17 the same for two. Pieces of 3 bytes make the Update calls start at changing offsets
    // within a step.
    for (std::size_t length : {1u, 7u, 8u, 9u, 15u, 16u, 17u, 1000u}) {
        const std::string s = data.substr(0, length);
        for (std::size_t piece : {1u, 3u, 8u, 1000u}) {
            EXPECT_EQ(InPieces<CCrc32>(s, piece), BitwiseCrc(s, true)) << length << "/" << piece;
            EXPECT_EQ(InPieces<CUmodCrc32>(s, piece), BitwiseCrc(s, false)) << length << "/" << piece;
        }
    }
}

TEST(Crc32, NullDataResetsAndSetValueContinues) {
    CCrc32 crc;
    crc.Update("1234", 4);
    // The length of 5 is ignored when the data pointer is null: the call drops the state left by
    // "1234" and returns the value of an empty input.
    EXPECT_EQ(crc.Update(nullptr, 5), 0u);
    EXPECT_EQ(crc.GetValue(), 0u);
    crc.Update("1234", 4);
    CCrc32 resumed;
    // SetValue takes a finished value as GetValue returns it. Going on with "56789" after the
    // value of "1234" must therefore give the known value of "123456789".
    resumed.SetValue(crc.GetValue());
    EXPECT_EQ(resumed.Update("56789", 5), 0xCBF43926u);
}

TEST(Deflate, RoundTripsRawDataAtEveryLevel) {
    // Compressible text followed by noise makes one stream cover both kinds of data. Its 100000
    // bytes are far more than the 1000 byte output buffer, so the codec has to stop and go on many
    // times.
    const std::string text = archivetest::TextBytes(70000) + archivetest::NoiseBytes(30000);
    for (int level = 0; level <= 9; ++level) {
        CDeflate codec;
        const auto raw = Deflate(codec, text, level, 1000);
        EXPECT_EQ(Inflate(raw), text) << level;
        // The codec is free for a new stream after End returned true.
        EXPECT_EQ(Inflate(Deflate(codec, "abc", level, 64)), "abc") << level;
    }
}

TEST(Deflate, EmptyInputAndEndCalls) {
    CDeflate codec;
    // The two bytes are one final block with fixed codes: a final bit of 1, the block type 01 and
    // the seven zero bits of the end code. These 10 bits are padded to 16.
    EXPECT_EQ(Deflate(codec, "", 6, 64), (std::vector<unsigned char>{0x03, 0x00}));

    CDeflate fresh;
    unsigned char out[16];
    codec_io_s io;
    io.next_out = out;
    io.avail_out = sizeof out;
    // End without a Compress before it has no stream to finish. It reports true at once, writes
    // nothing, not even the two bytes of an empty stream, and may be repeated.
    EXPECT_TRUE(fresh.End(io));
    EXPECT_EQ(io.avail_out, sizeof out);
    EXPECT_TRUE(fresh.End(io));
}

TEST(Deflate, EmptyCompressMidStreamChangesNothing) {
    CDeflate codec;
    unsigned char out[256];
    codec_io_s io;
    io.level = 9;
    io.next_in = reinterpret_cast<const unsigned char*>("abc");
    io.avail_in = 3;
    io.next_out = out;
    io.avail_out = sizeof out;
    codec.Compress(io);
    // The first call has used up avail_in, so the second has neither new input nor a request to
    // finish. It must not throw or emit anything.
    const std::uint32_t before = io.avail_out;
    codec.Compress(io);  // nothing at hand
    EXPECT_EQ(io.avail_out, before);
}

TEST(Deflate, DecompressAfterCompressIsIllegal) {
    CDeflate codec;
    unsigned char out[64];
    codec_io_s io;
    io.next_out = out;
    io.avail_out = sizeof out;
    // No input is set, yet this call is enough to bind the codec to compressing, so the Decompress
    // that follows is refused.
    codec.Compress(io);
    EXPECT_EQ(ErrorOf([&] { codec.Decompress(io); }), "CDeflate::Decompress : Illegal use");

    // A new codec is needed because the level is tested on the first Compress of a stream, and the
    // one above is already in use.
    CDeflate badLevel;
    io.level = 42;
    EXPECT_EQ(ErrorOf([&] { badLevel.Compress(io); }), "CDeflate::Compress : stream error");
}
