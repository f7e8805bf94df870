// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/uz/UzFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/NewFile.h"
#include "foundation/TempFiles.h"
#include "foundation/Text.h"

namespace {

// --- names -------------------------------------------------------------------

// The code points of a UTF-8 text; nothing when it is not valid UTF-8.
std::optional<std::u32string> DecodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        char32_t c;
        std::size_t extra;
        if (b < 0x80) {
            c = b;
            extra = 0;
        } else if (b >= 0xC2 && b < 0xE0) {
            c = b & 0x1F;
            extra = 1;
        } else if (b >= 0xE0 && b < 0xF0) {
            c = b & 0x0F;
            extra = 2;
        } else if (b >= 0xF0 && b < 0xF5) {
            c = b & 0x07;
            extra = 3;
        } else {
            return std::nullopt;
        }
        // The lead byte and its extra bytes must all be there: a three-byte character (extra = 2)
        // with only two bytes left is cut short and makes the whole text invalid.
        if (text.size() - i <= extra) return std::nullopt;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto t = static_cast<unsigned char>(text[i + k]);
            if ((t & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (t & 0x3F);
        }
        const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
        // Refuses a value that a shorter form could hold, as E0 80 80 would give 0 where three
        // bytes must give at least 0x800. Surrogates and values past U+10FFFF are no characters
        // either.
        if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
        out.push_back(c);
        i += extra + 1;
    }
    return out;
}

// Expects c to be at most 0x10FFFF, which its callers keep to. U+00E9 takes the second branch:
// 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Writes the compact index that CUzReader::Index reads back: sign in 0x80 and six bits in the
// first byte, then seven bits a byte, lowest first. 100 is 0x64: the low six bits 0x24 with the
// 0x40 for more give 64, and the 1 left over gives 01. -100 differs only in its first byte, E4.
void PutIndex(UzBytes& out, std::int32_t value) {
    // Negating as unsigned keeps the lowest int32 defined, where -value would overflow.
    std::uint32_t v = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    unsigned char first = static_cast<unsigned char>(v & 0x3F);
    if (value < 0) first |= 0x80;
    v >>= 6;
    if (v) first |= 0x40;
    out.push_back(first);
    while (v) {
        unsigned char b = static_cast<unsigned char>(v & 0x7F);
        v >>= 7;
        if (v) b |= 0x80;
        out.push_back(b);
    }
}

// The engine string of a file name: Latin-1 when every character fits,
// UTF-16LE otherwise; the closing NUL counted and stored.
void PutName(UzBytes& out, const std::string& name) {
    std::u32string chars;
    if (auto decoded = DecodeUtf8(name)) {
        chars = std::move(*decoded);
    } else {
        // A name that is not UTF-8 is not refused: each byte becomes the character of the same
        // number, so such a name is stored byte for byte in the narrow form.
        for (char c : name) chars.push_back(static_cast<unsigned char>(c));
    }
    if (chars.size() + 1 > kUzMaxName) throw CError("UzEncode", name, "File name too long");
    const bool wide = std::any_of(chars.begin(), chars.end(), [](char32_t c) { return c > 0xFF; });
    if (!wide) {
        // The narrow form has a positive count of characters: "A.u" becomes 04 41 2E 75 00, the
        // closing zero counted.
        PutIndex(out, static_cast<std::int32_t>(chars.size() + 1));
        for (char32_t c : chars) out.push_back(static_cast<unsigned char>(c));
        out.push_back(0);
        return;
    }
    std::u16string units;
    for (char32_t c : chars) {
        if (c >= 0x10000) {
            // Characters past U+FFFF become two units. For U+1F600 the rest is 0xF600: its upper
            // part 0x3D gives D83D and its low ten bits 0x200 give DE00.
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(c));
        }
    }
    units.push_back(0);
    // A negative count marks the wide form. It counts 16-bit units, not characters or bytes, so a
    // surrogate pair counts as two and the closing zero as one.
    PutIndex(out, -static_cast<std::int32_t>(units.size()));
    for (char16_t u : units) {
        out.push_back(static_cast<unsigned char>(u));
        out.push_back(static_cast<unsigned char>(u >> 8));
    }
}

// Walks the header of a .uz file, with pos_ as the only state. It copies neither the bytes nor the
// label, so both must outlive it, as must the bytes behind any pointer from Take or view from
// Rest.
class CUzReader {
public:
    CUzReader(UzView file, const std::string& label) : file_(file), label_(label) {}

    [[noreturn]] void Fail(const char* what) const { throw CError(label_, what); }

    const unsigned char* Take(std::size_t size) {
        // pos_ never passes the size, so the subtraction cannot wrap, and a failed Take leaves
        // pos_ as it was.
        if (file_.size() - pos_ < size) Fail("Unexpected end of file");
        const unsigned char* p = file_.data() + pos_;
        pos_ += size;
        return p;
    }
    std::int32_t Index() {
        const unsigned char first = *Take(1);
        std::uint32_t magnitude = first & 0x3F;
        if (first & 0x40) {
            for (unsigned shift = 6;; shift += 7) {
                const unsigned char b = *Take(1);
                // The fifth byte starts at bit 27, so only its low five bits fit into 32. A larger
                // one, which includes any with the 0x80 for more, is refused before the shift
                // could drop bits.
                if (shift == 27 && b > 0x1F) Fail("Name length out of range");
                magnitude |= static_cast<std::uint32_t>(b & 0x7F) << shift;
                if (!(b & 0x80) || shift == 27) break;
            }
        }
        // Bit 31 can still be set at this point; refusing it makes both the cast and the negation
        // below well defined.
        if (magnitude > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()))
            Fail("Name length out of range");
        const auto v = static_cast<std::int32_t>(magnitude);
        return (first & 0x80) ? -v : v;
    }
    // Returns the name as UTF-8 whichever form it was stored in. A count of 0 is an empty name
    // with no closing zero to read; otherwise the zero must be there, at the last place and
    // nowhere before it.
    std::string Name() {
        const std::int32_t count = Index();
        if (count == 0) return {};
        const std::size_t n =
            count < 0 ? 0u - static_cast<std::size_t>(count) : static_cast<std::size_t>(count);
        if (count == std::numeric_limits<std::int32_t>::min() || n > kUzMaxName)
            Fail("Name length out of range");
        std::string name;
        if (count > 0) {
            const unsigned char* p = Take(n);
            if (p[n - 1] != 0) Fail("Name not terminated");
            for (std::size_t i = 0; i + 1 < n; ++i) {
                if (p[i] == 0) Fail("Name not terminated");
                // A narrow byte is the character of the same number, so those from 0x80 up grow to
                // two bytes in the result.
                AppendUtf8(name, p[i]);
            }
            return name;
        }
        const unsigned char* p = Take(n * 2);
        for (std::size_t i = 0; i < n; ++i) {
            const char32_t u = LeToHost16(p + 2 * i);
            // The two tests must agree: a zero before the last unit and a last unit that is not
            // zero both fail.
            if ((u == 0) != (i + 1 == n)) Fail("Name not terminated");
            if (u == 0) break;
            char32_t c = u;
            // i + 2 < n keeps the closing zero from being taken as the second half of a pair. D83D
            // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the extra ++i skips the
            // half already used.
            if (u >= 0xD800 && u < 0xDC00 && i + 2 < n) {
                const char32_t low = LeToHost16(p + 2 * i + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    c = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            // Half of a pair on its own has no UTF-8 form, so it becomes the replacement character
            // and the rest of the name is kept.
            if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
            AppendUtf8(name, c);
        }
        return name;
    }
    UzView Rest() const { return file_.subspan(pos_); }

private:
    UzView file_;
    const std::string& label_;
    std::size_t pos_ = 0;
};

}  // namespace

// Allows 1024 times the compressed size, but no less than 64 MiB and no more than 2 GiB: 10 KiB
// would give 10 MiB and is raised to 64 MiB, 1 MiB gives 1 GiB, and from 2 MiB on the ceiling
// holds. Comparing before multiplying keeps a huge size from wrapping to a small limit.
std::size_t UzDecodeLimit(std::uint64_t compressedSize) {
    constexpr std::uint64_t kFloor = 64ull << 20;
    constexpr std::uint64_t kCeiling = 2ull << 30;
    const std::uint64_t limit = compressedSize > kCeiling / 1024 ? kCeiling : compressedSize * 1024;
    return static_cast<std::size_t>(std::clamp(limit, kFloor, kCeiling));
}

// Goes by the end of the name alone and ignores case; the file's content is not looked at. The two
// tests cannot both match, so their order does not matter.
std::optional<EUzFormat> UzFormatOfName(std::string_view path) {
    if (StrEndsNoCase(path, ".uz")) return EUzFormat::Uz;
    if (StrEndsNoCase(path, ".uz2")) return EUzFormat::Uz2;
    return std::nullopt;
}

const char* UzExtension(EUzFormat format) {
    return format == EUzFormat::Uz ? ".uz" : ".uz2";
}

// --- .uz -------------------------------------------------------------------

UzBytes UzEncode(UzView data, const std::string& name, std::int32_t signature, std::size_t blockSize,
                 const UzCheckpoint& checkpoint) {
    if (signature != kUzSignatureUt && signature != kUzSignatureMakers)
        throw CError("UzEncode", "Signature must be 1234 or 5678");
    // The order of the stages is part of the format: UzDecodeStream undoes them from the last to
    // the first, so a change here needs the mirror change there. The checkpoint, when set, is
    // called between stages; everything so far is in locals, so one that throws leaves nothing
    // half made.
    UzBytes stream = UzRleEncode(data);
    if (checkpoint) checkpoint();
    stream = UzBwtEncode(stream, blockSize, checkpoint);
    if (checkpoint) checkpoint();
    UzMtfEncode(stream);
    // This second run-length pass belongs to kUzSignatureMakers alone. The signature in the header
    // is all that tells the decoder to undo it.
    if (signature == kUzSignatureMakers) stream = UzRleEncode(stream);
    if (checkpoint) checkpoint();
    UzBytes body = UzHuffmanEncode(stream);
    stream = {};

    UzBytes out(4);
    HostToLe32(out.data(), static_cast<std::uint32_t>(signature));
    PutName(out, name);
    const std::size_t header = out.size();
    out.resize(header + body.size());
    std::copy(body.begin(), body.end(), out.begin() + static_cast<std::ptrdiff_t>(header));
    return out;
}

namespace {

// The signature is checked before the name, so a file of another kind is reported as such and not
// as one with a bad name. On return the reader stands at the first byte of the compressed data.
SUzContents ReadHeader(CUzReader& reader) {
    SUzContents contents;
    contents.signature = static_cast<std::int32_t>(LeToHost32(reader.Take(4)));
    if (contents.signature != kUzSignatureUt && contents.signature != kUzSignatureMakers)
        reader.Fail("Not a .uz file");
    contents.name = reader.Name();
    return contents;
}

}  // namespace

SUzContents UzReadHeader(UzView file, const std::string& label) {
    CUzReader reader(file, label);
    return ReadHeader(reader);
}

namespace {

// The longest header: a signature, a five-byte length and the longest name.
constexpr std::size_t kHeaderMost = 4 + 5 + 2 * kUzMaxName;

// Reads until data is full or the source ends; how much was read.
std::size_t ReadFull(const UzSource& source, unsigned char* data, std::size_t size) {
    // A source may give fewer bytes than asked for without being at its end; only 0 means the end.
    // A result below size therefore tells the caller that the source ran out.
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = source(data + got, size - got);
        if (n == 0) break;
        got += n;
    }
    return got;
}

}  // namespace

SUzContents UzDecodeStream(const UzSource& source, const std::string& label, std::size_t limit,
                           CUzStage& sink) {
    // The header's length is known only once it is parsed, so the most it can take is read at
    // once. A shorter file just fills less, and the reader fails if the header itself is cut.
    UzBytes head(kHeaderMost);
    head.resize(ReadFull(source, head.data(), head.size()));
    CUzReader reader(head, label);
    SUzContents contents = ReadHeader(reader);
    const UzView rest = reader.Rest();
    std::size_t restPos = 0;
    // What was read past the header comes first, then the source goes on from there. rest points
    // into head, so head must not be resized or destroyed while the stages run.
    const UzSource stream = [&](unsigned char* data, std::size_t size) {
        if (restPos == rest.size()) return source(data, size);
        const std::size_t n = std::min(size, rest.size() - restPos);
        std::memcpy(data, rest.data() + restPos, n);
        restPos += n;
        return n;
    };
    // Every stage before the last RLE decodes to at most 6/5 of the output
    // (plus the block headers of the BWT).
    const std::size_t inner = limit + limit / 4 + 64;
    try {
        // The stages are built from the end backwards, as each takes the one it feeds. The data
        // runs the other way: Huffman, the extra run-length stage when the signature asks for it,
        // mtf, bwt, rle and then sink.
        CUzRleDecoder rle(limit, sink);
        CUzBwtDecoder bwt(inner, rle);
        CUzMtfDecoder mtf(bwt);
        std::optional<CUzRleDecoder> runs;
        if (contents.signature == kUzSignatureMakers) runs.emplace(inner, mtf);
        // The limit is enforced along the way, with inner for the middle stages and the caller's
        // limit for the last. A limit of 1000 gives an inner of 1000 + 250 + 64 = 1314, above the
        // 1200 that 6/5 would need.
        UzHuffmanDecode(stream, inner, runs ? static_cast<CUzStage&>(*runs) : mtf);
    } catch (const CError& e) {
        throw CError::AboutFile(label, e);
    }
    return contents;
}

SUzContents UzDecode(UzView file, const std::string& label, std::size_t limit) {
    CUzCollectStage collect;
    // UzDecodeStream returns the signature and the name only; the data went to the sink and is
    // moved in here.
    SUzContents contents = UzDecodeStream(UzViewSource(file), label, limit, collect);
    contents.data = std::move(collect.bytes);
    return contents;
}

// --- .uz2 ------------------------------------------------------------------

namespace {

// One zlib stream reset for each chunk: the bytes compress() and
// uncompress() give, without setting up the state again for every chunk.
class CZlibChunks {
public:
    explicit CZlibChunks(bool deflating, int level = kUz2Level) : deflating_(deflating) {
        const int result = deflating ? deflateInit(&stream_, level) : inflateInit(&stream_);
        // A throw here skips the destructor, which is right: when the init call fails there is no
        // zlib state to end.
        if (result != Z_OK) throw CError(deflating ? "Uz2Encode" : "Uz2Decode", zError(result));
    }
    ~CZlibChunks() {
        if (deflating_)
            deflateEnd(&stream_);
        else
            inflateEnd(&stream_);
    }
    // zlib's state points back at its z_stream, so a copy would not work and would end the same
    // state twice.
    CZlibChunks(const CZlibChunks&) = delete;
    CZlibChunks& operator=(const CZlibChunks&) = delete;

    // Runs the stream over one chunk to its end; the zlib result, and how
    // much was read and written.
    int Run(const unsigned char* in, std::size_t inSize, unsigned char* out, std::size_t outSize,
            std::size_t& read, std::size_t& written) {
        // On this return read and written are not set, so callers start them at 0.
        if (deflating_ ? deflateReset(&stream_) : inflateReset(&stream_)) return Z_STREAM_ERROR;
        // zlib never writes through this pointer when the space is 0.
        unsigned char spare = 0;
        stream_.next_in = const_cast<unsigned char*>(in);
        stream_.avail_in = static_cast<uInt>(inSize);
        // zlib refuses a null output pointer even when there is no space to fill, which a chunk of
        // size 0 could otherwise give it.
        stream_.next_out = outSize ? out : &spare;
        stream_.avail_out = static_cast<uInt>(outSize);
        // Z_FINISH asks for the whole chunk in one call, so anything but Z_STREAM_END means the
        // input or the output space did not fit.
        const int result = deflating_ ? deflate(&stream_, Z_FINISH) : inflate(&stream_, Z_FINISH);
        read = inSize - stream_.avail_in;
        written = outSize - stream_.avail_out;
        return result;
    }

private:
    z_stream stream_{};
    bool deflating_;
};

}  // namespace

UzBytes Uz2Encode(UzView data, int level, const UzCheckpoint& checkpoint) {
    UzBytes out;
    out.reserve(data.size() / 2 + 64);
    CZlibChunks zlib(true, level);
    // Each chunk is compressed on its own, which is what lets CUzPackageReader start at any of
    // them. 2 * kUz2Chunk + 10 bytes give three chunks, the last holding 10; empty data gives an
    // empty file.
    for (std::size_t start = 0; start < data.size(); start += kUz2Chunk) {
        if (checkpoint) checkpoint();
        const std::size_t size = std::min(kUz2Chunk, data.size() - start);
        const std::size_t bound = compressBound(static_cast<uLong>(size));
        const std::size_t header = out.size();
        // Grows to the worst case, so that zlib writes straight into its place behind the 8-byte
        // header, and is cut back to the real size once that is known.
        out.resize(header + 8 + bound);
        std::size_t read = 0;
        std::size_t packed = 0;
        const int result = zlib.Run(data.data() + start, size, out.data() + header + 8, bound, read, packed);
        if (result != Z_STREAM_END) throw CError("Uz2Encode", zError(result));
        HostToLe32(out.data() + header, static_cast<std::uint32_t>(packed));
        HostToLe32(out.data() + header + 4, static_cast<std::uint32_t>(size));
        out.resize(header + 8 + packed);
    }
    return out;
}

namespace {

struct SUz2Chunk {
    std::uint32_t packed = 0;
    std::uint32_t size = 0;
};

// head must hold 8 bytes: the packed size, then the decoded size. Both are bounded here because
// callers go on to use them as lengths for fixed buffers or resizes.
SUz2Chunk Uz2ChunkHeader(const unsigned char* head, const std::string& label) {
    const SUz2Chunk chunk{LeToHost32(head), LeToHost32(head + 4)};
    if (chunk.packed > kUz2MaxCompressedChunk || chunk.size > kUz2Chunk)
        throw CError(label, "Chunk size out of range");
    return chunk;
}

void InflateChunk(CZlibChunks& zlib, const unsigned char* packed, const SUz2Chunk& chunk, unsigned char* out,
                  const std::string& label) {
    std::size_t read = 0;
    std::size_t produced = 0;
    const int result = zlib.Run(packed, chunk.packed, out, chunk.size, read, produced);
    // All three must hold: the stream ended, it filled exactly the stated size, and no packed
    // bytes were left over. A stream that stopped for want of input or space is reported as a
    // difference in sizes, not with zlib's text.
    if (result != Z_STREAM_END || produced != chunk.size || read != chunk.packed)
        throw CError(label, "Corrupt chunk",
                     result != Z_STREAM_END && result != Z_OK && result != Z_BUF_ERROR ? zError(result)
                                                                                       : "sizes differ");
}

void DecodeUz2(const UzSource& source, const std::string& label, std::size_t limit, CUzStage& sink) {
    CZlibChunks zlib(false);
    UzBytes packed(kUz2MaxCompressedChunk);
    UzBytes out(kUz2Chunk);
    std::size_t total = 0;
    for (;;) {
        unsigned char head[8];
        const std::size_t got = ReadFull(source, head, sizeof head);
        // The file may end only between chunks: no bytes at all is a proper end, while 1 to 7
        // bytes are a cut header.
        if (got == 0) break;
        if (got < sizeof head) throw CError(label, "Unexpected end of file");
        const SUz2Chunk chunk = Uz2ChunkHeader(head, label);
        if (ReadFull(source, packed.data(), chunk.packed) < chunk.packed)
            throw CError(label, "Unexpected end of file");
        // Tested on the stated size before anything is inflated. total never exceeds limit, so the
        // subtraction cannot wrap.
        if (chunk.size > limit - total) throw CError(label, "Decoded data larger than allowed");
        InflateChunk(zlib, packed.data(), chunk, out.data(), label);
        total += chunk.size;
        sink.Put(out.data(), chunk.size);
    }
    // Reached only when every chunk was good. A failure throws past it, so a sink may already hold
    // data when End never comes.
    sink.End();
}

}  // namespace

UzBytes Uz2Decode(UzView file, const std::string& label, std::size_t limit) {
    CUzCollectStage collect;
    DecodeUz2(UzViewSource(file), label, limit, collect);
    // A member is not moved on return by itself, so without the move the whole buffer would be
    // copied.
    return std::move(collect.bytes);
}

// --- files -----------------------------------------------------------------

UzBytes UzReadFile(const std::string& path) {
    const CFileHandle file = CFileHandle::Open(path, "rb");
    if (!file) throw CError::System(path, errno);
    UzBytes bytes;
    constexpr std::size_t kPiece = 1 << 20;
    for (;;) {
        const std::size_t have = bytes.size();
        // Grows by a piece and cuts back to what came, so no size has to be known beforehand. A
        // file of exactly 1 MiB takes a second read that gives 0 and ends the loop.
        bytes.resize(have + kPiece);
        const std::size_t got = std::fread(bytes.data() + have, 1, kPiece, file.get());
        bytes.resize(have + got);
        if (got < kPiece) break;
    }
    // A short read means either the end or an error, and only ferror tells them apart.
    if (std::ferror(file.get())) throw CError::System(path, errno ? errno : EIO);
    bytes.shrink_to_fit();
    return bytes;
}

namespace {

// A redirect file open for reading: only a regular file, opened without
// waiting on a FIFO's writer.
int OpenRegular(const std::string& path, std::uint64_t& size) {
    struct stat st {};
    const int fd = OpenRegularFile(path, st);
    size = static_cast<std::uint64_t>(st.st_size);
    return fd;
}

// Closes the descriptor when a later step throws. Release hands it on and leaves -1, which the
// destructor passes over.
class CFd {
public:
    explicit CFd(int fd) : fd_(fd) {}
    ~CFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    CFd(const CFd&) = delete;
    CFd& operator=(const CFd&) = delete;
    int Get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

UzSource FdSource(int fd, const std::string& path) {
    // Neither the descriptor nor the path is owned, and the path is held by reference, so the
    // source must not outlive either. A read broken off by a signal is tried again; 0 is passed on
    // as the end.
    return [fd, &path](unsigned char* data, std::size_t size) -> std::size_t {
        for (;;) {
            const ssize_t got = ::read(fd, data, size);
            if (got >= 0) return static_cast<std::size_t>(got);
            if (errno != EINTR) throw CError::System(path, errno);
        }
    };
}

// Unlike FdSource it leaves the descriptor's file position alone, so reads at any offset do not
// disturb one another. Fewer bytes than asked for means the file ended.
std::size_t PreadFull(int fd, unsigned char* data, std::size_t size, std::uint64_t offset,
                      const std::string& path) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, data + got, size - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw CError::System(path, errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

// A .uz2 file stores no name, so it is made from the path: "maps/Test.ut2.uz2" gives "Test.ut2".
// The path must already be known to end in .uz2, or the cut of four characters would take part of
// the name or wrap.
std::string Uz2StoredName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    name.resize(name.size() - 4);
    return name;
}

}  // namespace

SUzContents UzDecodeFile(const std::string& path, CUzStage& sink, std::optional<std::size_t> limit) {
    const auto format = UzFormatOfName(path);
    if (!format) throw CError::File(path, "Not a .uz or .uz2 file");
    std::uint64_t size = 0;
    const CFd fd(OpenRegular(path, size));
    // The caller's limit wins; without one it follows from the compressed size.
    const std::size_t most = limit.value_or(UzDecodeLimit(size));
    const UzSource source = FdSource(fd.Get(), path);
    if (*format == EUzFormat::Uz) return UzDecodeStream(source, path, most, sink);
    DecodeUz2(source, path, most, sink);
    SUzContents contents;
    contents.name = Uz2StoredName(path);
    return contents;
}

SUzContents UzLoadFile(const std::string& path) {
    CUzCollectStage collect;
    SUzContents contents = UzDecodeFile(path, collect);
    contents.data = std::move(collect.bytes);
    return contents;
}

SUzContents UzReadFileHeader(const std::string& path) {
    const auto format = UzFormatOfName(path);
    if (!format) throw CError::File(path, "Not a .uz or .uz2 file");
    std::uint64_t size = 0;
    const CFd fd(OpenRegular(path, size));
    SUzContents contents;
    // A .uz2 file has no signature or name to read, so contents.signature keeps its default and
    // only the name is filled in.
    if (*format == EUzFormat::Uz2) {
        contents.name = Uz2StoredName(path);
        return contents;
    }
    UzBytes head(kHeaderMost);
    head.resize(ReadFull(FdSource(fd.Get(), path), head.data(), head.size()));
    return UzReadHeader(head, path);
}

// --- random access ---------------------------------------------------------

namespace {

// Writes the decoded data to a file.
class CFdStage final : public CUzStage {
public:
    CFdStage(int fd, const std::string& label) : fd_(fd), label_(label) {}
    void Put(const unsigned char* data, std::size_t size) override {
        WriteAll(fd_, data, size, label_);
        written += size;
    }
    void End() override {}
    std::uint64_t written = 0;

private:
    int fd_;
    const std::string& label_;
};

}  // namespace

// Sets up one of two ways to read. A .uz file is decoded whole into an anonymous file; a .uz2 file
// stays packed and only its chunk headers are read, to note where each one starts. Corrupt data
// thus shows up here for .uz, but for .uz2 only when Read reaches the chunk.
CUzPackageReader::CUzPackageReader(const std::string& path) : path_(path) {
    const auto format = UzFormatOfName(path);
    if (!format) throw CError::File(path, "Not a .uz or .uz2 file");
    if (*format == EUzFormat::Uz) {
        CFd temp(CreateAnonymousFile(path));
        CFdStage stage(temp.Get(), path);
        header_ = UzDecodeFile(path, stage);
        size_ = stage.written;
        // Taken over last: when a constructor throws, the class's own destructor does not run, and
        // until here temp is what closes the file.
        fd_ = temp.Release();
        return;
    }
    std::uint64_t fileSize = 0;
    CFd fd(OpenRegular(path, fileSize));
    const std::size_t limit = UzDecodeLimit(fileSize);
    // Every chunk but the last holds kUz2Chunk bytes: the index stays in
    // proportion to the size it declares, which stays within the limit.
    std::uint32_t lastSize = kUz2Chunk;
    for (std::uint64_t at = 0; at < fileSize;) {
        unsigned char head[8];
        if (PreadFull(fd.Get(), head, sizeof head, at, path) < sizeof head)
            throw CError(path, "Unexpected end of file");
        const SUz2Chunk chunk = Uz2ChunkHeader(head, path);
        // Tests the chunk before this one: a short chunk is allowed only when nothing follows.
        // Read finds a chunk by dividing the offset by kUz2Chunk, which a short one in the middle
        // would break; DecodeUz2 reads in order and does not ask for this.
        if (lastSize != kUz2Chunk) throw CError(path, "Chunk size out of range");
        if (fileSize - at - sizeof head < chunk.packed) throw CError(path, "Unexpected end of file");
        if (chunk.size > limit - size_) throw CError(path, "Decoded data larger than allowed");
        chunks_.push_back(at);
        size_ += chunk.size;
        lastSize = chunk.size;
        // Steps over the packed bytes without reading them, so the pass costs one small read a
        // chunk.
        at += sizeof head + chunk.packed;
    }
    header_.name = Uz2StoredName(path);
    chunked_ = true;
    fd_ = fd.Release();
}

CUzPackageReader::~CUzPackageReader() {
    if (fd_ >= 0) ::close(fd_);
}

// Keeps one decoded chunk, so small reads in a row inflate it once. index must be below
// chunks_.size(), which Read ensures by staying below size_.
void CUzPackageReader::DecodeChunk(std::size_t index) {
    if (cached_ == index) return;
    // Cleared before the buffers are touched: if a step below throws, chunk_ may be half written,
    // and the old index would pass it off as good on the next call.
    cached_ = SIZE_MAX;
    unsigned char head[8];
    if (PreadFull(fd_, head, sizeof head, chunks_[index], path_) < sizeof head)
        throw CError(path_, "Unexpected end of file");
    // Only offsets are kept in chunks_, so the header is read and bounded again before its sizes
    // are used.
    const SUz2Chunk chunk = Uz2ChunkHeader(head, path_);
    packed_.resize(chunk.packed);
    if (PreadFull(fd_, packed_.data(), chunk.packed, chunks_[index] + sizeof head, path_) < chunk.packed)
        throw CError(path_, "Unexpected end of file");
    chunk_.resize(chunk.size);
    CZlibChunks zlib(false);
    InflateChunk(zlib, packed_.data(), chunk, chunk_.data(), path_);
    cached_ = index;
}

// Returns less than size only near the end, and 0 from size_ on. For .uz2 it changes the cached
// chunk, so two threads must not call it on one reader at the same time.
std::size_t CUzPackageReader::Read(std::uint64_t offset, unsigned char* data, std::size_t size) {
    if (offset >= size_) return 0;
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, size_ - offset));
    // The decoded file holds the data as it is, so the offset needs no translation.
    if (!chunked_) return PreadFull(fd_, data, size, offset, path_);
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        // A read that starts 10 bytes before a chunk's end and asks for 30 takes 10 from this
        // chunk, then 20 from the start of the next.
        DecodeChunk(static_cast<std::size_t>(at / kUz2Chunk));
        const std::size_t inside = static_cast<std::size_t>(at % kUz2Chunk);
        // Without this stop, a chunk shorter than the constructor counted on would make the
        // subtraction below wrap.
        if (inside >= chunk_.size()) break;
        const std::size_t n = std::min(size - done, chunk_.size() - inside);
        std::memcpy(data + done, chunk_.data() + inside, n);
        done += n;
    }
    return done;
}
