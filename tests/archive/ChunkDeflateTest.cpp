// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Deflate work spread over threads: the bytes must not depend on the number
// of threads nor on how the input is handed over, and a cancel must leave a
// complete deflate stream of what was written.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <map>
#include <span>

#include "ArchiveTestKit.h"
#include "archive/write/ChunkDeflate.h"
#include "archive/Crc32.h"
#include "archive/write/GzipFile.h"
#include "archive/write/Tar.h"
#include "archive/write/Zip.h"
#include "archive/write/ZipStreamUmod.h"

using archivetest::ErrorOf;
using archivetest::Inflate;
using archivetest::NoiseBytes;
using archivetest::ScopedDeflateThreads;
using archivetest::TextBytes;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

// Runs CChunkDeflate with different thread counts and compares the output byte for byte with the
// single-threaded run, whose content is checked by inflating it. The first tests feed the deflater
// directly through callbacks that collect what is handed on. The later ones go through the zip,
// tar, gzip and umod writers, with the thread count set by ScopedDeflateThreads. A stream is
// opened with Begin, fed with Write and ended with Finish, Close or Cancel, and the tests read
// totals and collected bytes after that. Where a cancel cuts a stream short, the expected data is
// the prefix whose length the deflater or the notification reports.
constexpr std::size_t kChunk = CChunkDeflate::kChunk;

// Computes the reference value in one go with a fresh CCrc32, so nothing carries over between
// calls and the chunked result has something independent to match.
std::uint32_t Crc(const std::string& s) {
    CCrc32 crc;
    return crc.Update(s.data(), s.size());
}

struct Deflated {
    std::string bytes;
    std::uint32_t crc = 0;
    std::uint64_t in = 0;
};

// Deflates data in pieces of at most `piece` bytes.
Deflated Deflate(const std::string& data, unsigned threads, int level, std::size_t piece) {
    // The callback below writes into d by reference, so d has to outlive every call the deflater
    // makes to it.
    Deflated d;
    CChunkDeflate deflate(threads);
    deflate.Begin(level, [&](const unsigned char* p, std::size_t size, std::size_t) {
        d.bytes.append(reinterpret_cast<const char*>(p), size);
    });
    // Empty data makes no Write call at all, so Begin followed directly by Finish is covered too.
    // The piece size must not be zero, or the loop would never advance.
    for (std::size_t at = 0; at < data.size(); at += piece)
        deflate.Write(data.data() + at, std::min(piece, data.size() - at));
    deflate.Finish();
    d.crc = deflate.GetCrc32();
    d.in = deflate.GetTotalIn();
    // The deflater's own count must equal the bytes that reached the callback, so nothing may be
    // counted without being handed on, or the reverse.
    EXPECT_EQ(deflate.GetTotalOut(), d.bytes.size());
    return d;
}

}  // namespace

TEST(ChunkDeflate, ChunkEdgesGiveTheSameStreamForAnyThreadsAndPieces) {
    // Two full chunks and a short third one: 2 * 131072 + 300 = 262444 bytes. The cases below cut
    // it just before, at and just after the first chunk edge.
    const std::string text = TextBytes(2 * kChunk + 300, 11);
    const struct {
        const char* label;
        std::string data;
    } cases[] = {
        {"empty", ""},
        {"one byte", "x"},
        {"one byte less than a chunk", text.substr(0, kChunk - 1)},
        {"one chunk", text.substr(0, kChunk)},
        {"one byte over", text.substr(0, kChunk + 1)},
        {"text chunks", text},
        {"incompressible chunks", NoiseBytes(2 * kChunk + 5, 12)},
    };
    for (const auto& c : cases) {
        // Level 0 stores and level 6 compresses, so chunks are joined both after stored blocks and
        // after compressed ones.
        for (int level : {0, 6}) {
            // A piece one byte larger than the data hands everything over in a single Write, and
            // stays at 1 for the empty case, where a step of 0 would be invalid.
            const Deflated one = Deflate(c.data, 1, level, c.data.size() + 1);
            // Only the single-threaded stream is inflated. The other runs must equal it byte for
            // byte, which proves their content as well.
            EXPECT_TRUE(Inflate(one.bytes) == c.data) << c.label << " level " << level;
            EXPECT_EQ(one.crc, Crc(c.data)) << c.label;
            EXPECT_EQ(one.in, c.data.size()) << c.label;
            for (unsigned threads : {2u, 5u}) {
                // Pieces of 1000 bytes do not divide a chunk: 131 of them make 131000, so the next
                // write straddles the edge at 131072. Pieces of kChunk end exactly on it.
                for (std::size_t piece : {std::size_t{1000}, kChunk}) {
                    const Deflated many = Deflate(c.data, threads, level, piece);
                    EXPECT_TRUE(many.bytes == one.bytes)
                        << c.label << " level " << level << " threads " << threads << " pieces " << piece;
                    EXPECT_EQ(many.crc, one.crc) << c.label;
                }
            }
        }
    }
    // The empty stream is the usual two bytes; chunking costs little.
    EXPECT_EQ(Deflate("", 1, 9, 1).bytes, std::string("\x03\x00", 2));
    // On entry this is the room in the buffer, on return the size compress2 wrote. compressBound
    // covers the worst case, so the call cannot run out of room.
    uLongf whole = compressBound(static_cast<uLong>(text.size()));
    std::string plain(whole, '\0');
    compress2(reinterpret_cast<Bytef*>(plain.data()), &whole, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    // The yardstick is the same text packed as one zlib stream at level 9; splitting it into
    // chunks may add less than one percent.
    EXPECT_LT(double(Deflate(text, 2, 9, kChunk).bytes.size()), 1.01 * double(whole));
}

// Many small streams and a few large ones in flight at once, with actions
// between them: everything is handed on in the order it was queued.
TEST(ChunkDeflate, StreamsInFlightAreHandedOnInOrder) {
    const std::string text = TextBytes(kChunk + 1, 31);
    std::vector<std::string> inputs;
    // Lengths run from 1 to 400 because the remainder is taken before the 1 is added: k = 31 gives
    // 403 % 400 + 1 = 4 bytes.
    for (int k = 0; k < 60; ++k) inputs.push_back(text.substr(static_cast<std::size_t>(k) * 97, 1 + k * 13 % 400));
    // The inserts go in ascending positions, so each stays where it was put: the long text is
    // stream 20, the empty one 40 and the full chunk 41, out of 63.
    inputs.insert(inputs.begin() + 20, text);
    inputs.insert(inputs.begin() + 40, "");
    inputs.insert(inputs.begin() + 41, text.substr(0, kChunk));
    std::map<unsigned, std::string> logs;
    for (unsigned threads : {1u, 5u}) {
        std::string& log = logs[threads];
        // Sized before any stream starts, since the callbacks write to packed[k] by reference and
        // the vector must not move its elements.
        std::vector<std::string> packed(inputs.size());
        CChunkDeflate deflate(threads);
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            deflate_output_s out;
            // The callbacks may run after this loop step has ended, so k is captured by value
            // while log and packed are shared by reference. Whether totals were already known at
            // the start is logged as well, and so must not depend on the threads.
            out.start = [&, k](const deflate_totals_s* whole) {
                log += "start " + std::to_string(k) + (whole ? " whole " + std::to_string(whole->crc32) : "") + "\n";
            };
            out.data = [&, k](const unsigned char* p, std::size_t size, std::size_t in) {
                packed[k].append(reinterpret_cast<const char*>(p), size);
                log += "data " + std::to_string(k) + " " + std::to_string(in) + "\n";
            };
            out.end = [&, k](const deflate_totals_s& t) {
                log += "end " + std::to_string(k) + " " + std::to_string(t.crc32) + " " + std::to_string(t.totalIn) +
                       " " + std::to_string(t.totalOut) + "\n";
            };
            // Odd streams are compressed and even ones stored, so neighbours in the queue differ
            // in the work they need and could finish out of order.
            deflate.Begin(k % 2 ? 6 : 0, out);
            deflate.Write(inputs[k].data(), inputs[k].size());
            deflate.Close();
            deflate.Then([&, k] { log += "then " + std::to_string(k) + "\n"; });
        }
        // Everything still queued is handed on here; the checks below read log and packed, which
        // are complete only afterwards.
        deflate.Flush();
        for (std::size_t k = 0; k < inputs.size(); ++k) {
            EXPECT_TRUE(Inflate(packed[k]) == inputs[k]) << k << " with " << threads << " threads";
            // The search text joins the end line and the then line, so the queued action must
            // follow directly after the end of its own stream, with no other stream's output
            // between them.
            EXPECT_NE(log.find("end " + std::to_string(k) + " " + std::to_string(Crc(inputs[k])) + " " +
                               std::to_string(inputs[k].size()) + " " + std::to_string(packed[k].size()) + "\nthen " +
                               std::to_string(k) + "\n"),
                      std::string::npos)
                << k;
        }
    }
    // Equal logs also mean the same division into data calls with the same input counts, not just
    // the same bytes.
    EXPECT_EQ(logs[1], logs[5]);
}

// Raw deflate data of s, complete with its final block, made by zlib.
std::string ZlibDeflate(const std::string& s) {
    z_stream z{};
    // Negative window bits give raw deflate data without a zlib header or checksum, the form that
    // archive entries hold.
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound leaves enough room for a single call with Z_FINISH to write the whole stream.
    std::string out(deflateBound(&z, static_cast<uLong>(s.size())) + 8, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Only a view: the string must stay alive while the span is used. A temporary such as a + b lasts
// until the end of the full expression, which covers the Check call.
std::span<const unsigned char> Bytes(const std::string& s) {
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

// Chunks are joined by clearing the final bit of all but the last and
// appending an empty stored block; the check that inflates each chunk finds
// where those bits are and refuses data that does not give the input back.
TEST(ChunkDeflate, CheckFindsTheFinalBlockAndRefusesBadData) {
    CDeflateCheck check;
    // The size and the noisy second half make zlib emit more than one block, so the final block
    // does not begin at bit 0.
    const std::string a = TextBytes(100000, 21) + NoiseBytes(100000, 23), b = TextBytes(5000, 22);
    const std::string packedA = ZlibDeflate(a), packedB = ZlibDeflate(b);
    const CDeflateCheck::SBits bits = check.Check(Bytes(packedA), Bytes(a));
    EXPECT_GT(bits.finalBlock, 0u) << "zlib makes several blocks of this much noise";
    // With the next line this places the end of the stream inside the last byte: for 10 bytes it
    // must be one of the bits 73 to 80.
    EXPECT_LE(bits.end, 8 * packedA.size());
    EXPECT_GT(bits.end + 8, 8 * packedA.size());

    // Complete streams one after the other: inflating stops after the first.
    const auto error = [&](const std::string& packed, const std::string& original) {
        return ErrorOf([&] { check.Check(Bytes(packed), Bytes(original)); });
    };
    EXPECT_EQ(error(packedA + packedB, a + b), "Deflate check failed : not the original bytes");
    // Room for the empty stored block: four length bytes, plus one more byte when its three header
    // bits do not fit into the unused bits of the last byte.
    std::string joined = packedA + std::string(5, '\0');
    // The returned size drops the spare byte if the header fitted into the existing last byte.
    joined.resize(CDeflateCheck::MakeNonFinal(reinterpret_cast<unsigned char*>(joined.data()), bits));
    // A stored block starts its length on a byte boundary: length 0, then its complement. The data
    // therefore ends on a whole byte and packedB can simply be appended.
    EXPECT_EQ(joined.substr(joined.size() - 4), std::string("\0\0\xFF\xFF", 4));
    joined += packedB;
    EXPECT_TRUE(Inflate(joined) == a + b);
    EXPECT_NO_THROW(check.Check(Bytes(joined), Bytes(a + b)));

    // A flipped bit, cut data, other bytes.
    std::string flipped = packedA;
    flipped[flipped.size() / 2] ^= 0x10;
    // Only the common part of the message is compared, since a damaged bit may show up as invalid
    // data or as wrong output.
    EXPECT_NE(error(flipped, a).find("Deflate check failed"), std::string::npos);
    EXPECT_EQ(error(packedA.substr(0, packedA.size() / 2), a), "Deflate check failed : data ends early");
    EXPECT_EQ(error(packedA, a.substr(1)), "Deflate check failed : not the original bytes");
    EXPECT_EQ(error(packedA, a + "x"), "Deflate check failed : not the original bytes");
}

TEST(ChunkDeflate, CancelEndsTheStreamWithWhatWasWritten) {
    const std::string data = TextBytes(12 * kChunk, 13);
    std::string out;
    std::size_t handedOn = 0;
    CChunkDeflate deflate(5);
    deflate.Begin(9, [&](const unsigned char* p, std::size_t size, std::size_t in) {
        out.append(reinterpret_cast<const char*>(p), size);
        handedOn += in;
    });
    deflate.Write(data.data(), data.size() / 2);
    deflate.Cancel();
    // The input counts passed to the callback must add up to the reported total, so a caller can
    // tell exactly which prefix the stream holds.
    EXPECT_EQ(handedOn, deflate.GetTotalIn());
    // Six chunks were written, and the cancel must drop at least part of them instead of finishing
    // all the work.
    EXPECT_LT(handedOn, data.size() / 2);
    EXPECT_EQ(Inflate(out), data.substr(0, handedOn));
    EXPECT_EQ(deflate.GetCrc32(), Crc(data.substr(0, handedOn)));
    // The object starts over cleanly after a cancel.
    out.clear();
    deflate.Begin(9, [&](const unsigned char* p, std::size_t size, std::size_t) {
        out.append(reinterpret_cast<const char*>(p), size);
    });
    deflate.Write(data.data(), 3 * kChunk);
    deflate.Finish();
    EXPECT_EQ(Inflate(out), data.substr(0, 3 * kChunk));
}

// Every archive kind that deflates, written with 1, 2 and 5 threads.
TEST(ChunkDeflate, ArchivesAreTheSameForOneTwoAndFiveThreads) {
    TempDir dir;
    const auto tree = archivetest::MakeTree(dir / "tree");
    std::map<std::string, std::string> first;
    for (unsigned threads : {1u, 2u, 5u}) {
        // Set before the writers of this round are created and restored at the end of the round.
        ScopedDeflateThreads scoped(threads);
        const std::string tag = std::to_string(threads);
        CZip zip;
        CTarFile_l entries;
        // Two equal packages, because reading one moves it to its end: the first is consumed by
        // the zip entry, the second by the gzip loop.
        CZipStreamUmod umodForZip, umodForGzip;
        for (const auto& f : tree) {
            const std::string path = (dir / "tree" / f.name).string();
            zip.AddFile(CZipFlags(9), path, f.name);
            entries.emplace_back(path, f.name);
            umodForZip.AddFile(path, f.name, 0);
            umodForGzip.AddFile(path, f.name, 0);
        }
        const std::map<std::string, std::string> paths = {{"zip", (dir / (tag + ".zip")).string()},
                                                          {"tar.gz", (dir / (tag + ".tar.gz")).string()},
                                                          {"umod.zip", (dir / (tag + ".umod.zip")).string()},
                                                          {"umod.gz", (dir / (tag + ".umod.gz")).string()}};
        zip.Save(paths.at("zip"), nullptr);
        CTar(entries).SaveGzip(paths.at("tar.gz"), nullptr);
        CZip umodZip;
        umodZip.AddStream(CZipFlags(9), umodForZip, umodForZip.GetSize(), "Test.umod");
        umodZip.Save(paths.at("umod.zip"), nullptr);
        CGzipFile gz(paths.at("umod.gz"), 6);
        std::vector<unsigned char> piece(4096);
        while (!umodForGzip.IsEof()) gz.Write(piece.data(), umodForGzip.Read(piece.data(), piece.size()));
        gz.Close();

        for (const auto& [kind, path] : paths) {
            std::string bytes = ReadFile(path);
            if (kind == "umod.zip") {
                // A stream entry is dated when it is added: blank the date of
                // its local and central header.
                const std::size_t central = archivetest::U32(bytes, bytes.size() - 22 + 16);
                // The only entry's local header starts at byte 0 with time and date in bytes 10 to
                // 13; the central header has them two bytes later, at 12.
                bytes.replace(10, 4, 4, '\0');
                bytes.replace(central + 12, 4, 4, '\0');
            }
            if (threads == 1)
                first[kind] = bytes;
            else
                EXPECT_TRUE(bytes == first[kind]) << kind << " differs with " << threads << " threads";
        }
    }
    // The gzip members hold the archives as written without compression.
    CTarFile_l entries;
    CZipStreamUmod umod;
    for (const auto& f : tree) {
        entries.emplace_back((dir / "tree" / f.name).string(), f.name);
        umod.AddFile((dir / "tree" / f.name).string(), f.name, 0);
    }
    CTar(entries).SaveTar((dir / "plain.tar").string(), nullptr);
    EXPECT_TRUE(Inflate(first["tar.gz"], 31) == ReadFile(dir / "plain.tar"));
    std::string package(static_cast<std::size_t>(umod.GetSize()), '\0');
    std::size_t got = 0;
    while (!umod.IsEof()) got += umod.Read(package.data() + got, package.size() - got);
    EXPECT_TRUE(Inflate(first["umod.gz"], 31) == package);
}

// A stream that asks for a cancel once it has given `cancelAfter` bytes.
class CCancelAfterStream : public IZipStream {
public:
    CCancelAfterStream(CZipNotification& n, std::string data, std::size_t cancelAfter)
        : n_(n), data_(std::move(data)), cancelAfter_(cancelAfter) {}
    bool CanSeek() override { return false; }
    bool CanRead() override { return true; }
    bool CanWrite() override { return false; }
    void Seek(std::int64_t, int) override {}
    std::int64_t Tell() override { return 0; }
    bool IsEof() override { return given_ == data_.size(); }
    // The read that crosses the limit still returns its bytes and only then asks for the cancel,
    // so the writer holds data it has not yet processed when it notices.
    std::size_t Read(void* buffer, std::size_t count) override {
        const std::size_t n = std::min(count, data_.size() - given_);
        std::memcpy(buffer, data_.data() + given_, n);
        given_ += n;
        if (given_ >= cancelAfter_) n_.SetCancel(true);
        return n;
    }
    std::size_t Write(const void*, std::size_t) override { return 0; }
    std::string GetName() override { return "cancelling"; }
    std::int64_t GetSize() override { return static_cast<std::int64_t>(data_.size()); }

private:
    CZipNotification& n_;
    std::string data_;
    std::size_t cancelAfter_;
    std::size_t given_ = 0;
};

TEST(ChunkDeflate, CancelDuringAThreadedZipEntryStopsWithinTheChunksInFlight) {
    ScopedDeflateThreads scoped(5);
    TempDir dir;
    const std::string data = TextBytes(16 * kChunk, 14);
    CZipNotification n;
    CCancelAfterStream stream(n, data, 4 * kChunk);
    CZip zip;
    zip.AddStream(CZipFlags(9), stream, static_cast<std::int64_t>(data.size()), "big");
    zip.Save((dir / "out.zip").string(), &n);
    EXPECT_TRUE(n.IsCancel());
    // The stream requests the cancel after four of the sixteen chunks, so no more than those may
    // be counted as done.
    EXPECT_LE(n.GetTotalBytesDone(), 4 * kChunk);
    // The entry's data is a finished deflate stream of what was written.
    const std::string archive = ReadFile(dir / "out.zip");
    // Cuts out the data by the fixed header sizes: 30 + 3 bytes before it, 46 + 3 of central
    // header and 22 of end record after it, where 3 is the length of "big".
    const std::string packed = archive.substr(30 + 3, archive.size() - 30 - 3 - (46 + 3) - 22);
    EXPECT_EQ(Inflate(packed), data.substr(0, n.GetTotalBytesDone()));
}
