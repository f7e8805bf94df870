// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The compressed files game servers hand to clients through a download
// redirect, byte for byte what the games' own compressor writes:
//
//   .uz   (engine-1 games) i32 signature 1234 or 5678; the original file
//         name as an engine string (compact index N counting the closing
//         NUL, then N Latin-1 bytes, or -N UTF-16LE units when a character
//         is above 0xFF); then one stream to the end of the file: RLE, BWT,
//         MTF, (a second RLE for 5678), Huffman (see UzStages.h).
//   .uz2  (engine-2 games) no header; until the end of the file: u32
//         compressed size (<= 33096), u32 size (<= 32768), a zlib stream of
//         that chunk. Every chunk but the last holds 32768 bytes; an empty
//         file gives an empty .uz2.
//
// Readers take hostile input: each failure is CError(label, what is wrong),
// and a file never decodes to more than the limit given (by default
// UzDecodeLimit of the compressed size). Files decode as a stream, in
// memory of a block or two whatever the size they declare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/uz/UzStages.h"

enum class EUzFormat { Uz, Uz2 };

inline constexpr std::int32_t kUzSignatureUt = 1234;      // the games' ucc compress
inline constexpr std::int32_t kUzSignatureMakers = 5678;  // the makers' own files
inline constexpr std::size_t kUz2Chunk = 32768;
inline constexpr std::size_t kUz2MaxCompressedChunk = 33096;
inline constexpr int kUz2Level = 6;

// The longest stored name a reader takes, in characters.
inline constexpr std::size_t kUzMaxName = 1024;

// How large a compressed file of compressedSize bytes may decode: 1024
// times its size, at least 64 MiB, at most 2 GiB.
std::size_t UzDecodeLimit(std::uint64_t compressedSize);

// The format of a path by its extension (".uz", ".uz2", any case);
// nothing for any other name.
std::optional<EUzFormat> UzFormatOfName(std::string_view path);
// ".uz" or ".uz2".
const char* UzExtension(EUzFormat format);

// A .uz file: name is the file name (UTF-8; bytes that are not UTF-8 are
// taken one per character) stored without any folder. Signature 1234 or
// 5678, blockSize 1..kUzBlockSize. checkpoint runs between pieces of work.
UzBytes UzEncode(UzView data, const std::string& name, std::int32_t signature,
                 std::size_t blockSize = kUzBlockSize, const UzCheckpoint& checkpoint = {});

struct SUzContents {
    std::int32_t signature = 0;
    std::string name;  // as stored, in UTF-8
    UzBytes data;
};
// Decodes a .uz read from source into sink (ending it), as UzDecode does;
// the data stays empty.
SUzContents UzDecodeStream(const UzSource& source, const std::string& label, std::size_t limit,
                           CUzStage& sink);
// Reads only the signature and the stored name.
SUzContents UzReadHeader(UzView file, const std::string& label);
SUzContents UzDecode(UzView file, const std::string& label, std::size_t limit);

// The whole file at path; errors name it.
UzBytes UzReadFile(const std::string& path);

// Decodes the file at path, a .uz or .uz2 by its extension, piece by piece
// into sink (ending it), no more than limit bytes (by default
// UzDecodeLimit of its size). Returns the signature and the stored name
// (data stays empty); for a .uz2, which stores no name, the file's own
// name without ".uz2" and signature 0. Only a regular file is read (a
// FIFO or a device is refused without waiting on it). Errors name the path.
SUzContents UzDecodeFile(const std::string& path, CUzStage& sink, std::optional<std::size_t> limit = {});
// The same, the data collected in memory.
SUzContents UzLoadFile(const std::string& path);
// Only the signature and stored name of the file at path, as UzDecodeFile
// gives them; nothing is decoded.
SUzContents UzReadFileHeader(const std::string& path);

// The package inside a redirect file, read at any offset in bounded
// memory: a .uz2 keeps only where its chunks are and decodes the one a read
// needs; a .uz (one stream) decodes once into an unnamed temporary file.
class CUzPackageReader {
public:
    // Reads the header and, for a .uz2, the chunk headers. Errors name path.
    explicit CUzPackageReader(const std::string& path);
    ~CUzPackageReader();
    CUzPackageReader(const CUzPackageReader&) = delete;
    CUzPackageReader& operator=(const CUzPackageReader&) = delete;

    // The signature and stored name, as UzDecodeFile gives them.
    const SUzContents& Header() const { return header_; }
    // The size of the package.
    std::uint64_t Size() const { return size_; }
    // Up to size bytes from offset; fewer only at the end. Errors name the
    // redirect file.
    std::size_t Read(std::uint64_t offset, unsigned char* data, std::size_t size);

private:
    void DecodeChunk(std::size_t index);

    std::string path_;
    int fd_ = -1;
    bool chunked_ = false;  // a .uz2 read chunk by chunk; else fd_ holds the package
    SUzContents header_;
    std::uint64_t size_ = 0;
    std::vector<std::uint64_t> chunks_;  // where each chunk's header starts
    std::size_t cached_ = SIZE_MAX;      // the chunk in chunk_
    UzBytes chunk_;
    UzBytes packed_;
};

UzBytes Uz2Encode(UzView data, int level = kUz2Level, const UzCheckpoint& checkpoint = {});
UzBytes Uz2Decode(UzView file, const std::string& label, std::size_t limit);
