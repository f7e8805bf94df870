// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The stages of the engine-1 games' redirect compression (.uz), each a
// transform of a whole byte stream:
//
//   RLE      a run of byte B of length L (1..255, longer runs are cut at
//            255) becomes B repeated min(L, 5) times, then the byte L when
//            L >= 5.
//   BWT      blocks of at most kUzBlockSize bytes, each written as i32 n,
//            i32 First (the sorted row of the suffix at position 1), i32
//            Last (the row of suffix 0), then n+1 bytes: for each sorted
//            suffix p, block[p-1] (the row of suffix 0 carries block[0]).
//            The n+1 suffixes sort as if an end marker above every byte
//            value followed the block, so the longer of two suffixes where
//            one is a prefix of the other comes first.
//   MTF      move-to-front over a 256-entry list starting 0..255.
//   Huffman  i32 Total, then a bit stream (least significant bit first):
//            the tree in pre-order (1 = inner node, child 0 then child 1;
//            0 = leaf and its 8-bit value), then each symbol's code, padded
//            with zero bits to a whole byte.
//
// The encoders make the games' own bytes. The decoders take hostile input:
// every count and index is checked against its limit and against the bytes
// that remain, and no stage decodes to more than the limit it is given.
// Failures raise CError(what is wrong); the container adds the file name.
//
// Each decoder also runs as a stage of a pipeline (CUzStage) that takes its
// input piece by piece and passes its output on in pieces, so that a whole
// file decodes in memory of a block or two whatever its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

using UzBytes = std::vector<unsigned char>;
using UzView = std::span<const unsigned char>;

// The games' block: a larger one overflows their buffers.
inline constexpr std::size_t kUzBlockSize = 0x40000;

// Called between pieces of work; may throw to abandon the encoding.
using UzCheckpoint = std::function<void()>;

// One stage of a decoding pipeline.
class CUzStage {
public:
    virtual ~CUzStage() = default;
    virtual void Put(const unsigned char* data, std::size_t size) = 0;
    // The input is complete: fails when any of it is left half read, and
    // passes the rest of the output on.
    virtual void End() = 0;
};

// The last stage: collects the output.
class CUzCollectStage final : public CUzStage {
public:
    void Put(const unsigned char* data, std::size_t size) override {
        bytes.insert(bytes.end(), data, data + size);
    }
    void End() override {}
    UzBytes bytes;
};

// Reads up to size bytes into data; 0 at the end. Throws on a read error.
using UzSource = std::function<std::size_t(unsigned char* data, std::size_t size)>;

class CUzRleDecoder final : public CUzStage {
public:
    CUzRleDecoder(std::size_t limit, CUzStage& next);
    void Put(const unsigned char* data, std::size_t size) override;
    void End() override;

private:
    void Emit(unsigned char b, std::size_t count);
    std::size_t limit_;
    CUzStage& next_;
    UzBytes out_;
    std::size_t total_ = 0;
    int prev_ = -1;
    std::size_t count_ = 0;
    bool lengthNext_ = false;  // the next byte is a run's length
};

class CUzMtfDecoder final : public CUzStage {
public:
    explicit CUzMtfDecoder(CUzStage& next);
    void Put(const unsigned char* data, std::size_t size) override;
    void End() override { next_.End(); }

private:
    CUzStage& next_;
    unsigned char list_[256];
    UzBytes out_;
};

class CUzBwtDecoder final : public CUzStage {
public:
    CUzBwtDecoder(std::size_t limit, CUzStage& next);
    void Put(const unsigned char* data, std::size_t size) override;
    void End() override;

private:
    void Header();
    std::size_t limit_;
    CUzStage& next_;
    std::size_t total_ = 0;
    UzBytes header_;
    UzBytes rows_;
    std::size_t want_ = 0;  // rows of the block being read; 0 while reading a header
    std::uint32_t first_ = 0;
    std::uint32_t last_ = 0;
    std::vector<std::uint32_t> next_rows_;
    UzBytes out_;
};

// Reads the Huffman stream from source and passes the symbols to next
// (ending it).
void UzHuffmanDecode(const UzSource& source, std::size_t limit, CUzStage& next);

UzBytes UzRleEncode(UzView in);
UzBytes UzRleDecode(UzView in, std::size_t limit);

// blockSize: 1..kUzBlockSize.
UzBytes UzBwtEncode(UzView in, std::size_t blockSize = kUzBlockSize, const UzCheckpoint& checkpoint = {});
UzBytes UzBwtDecode(UzView in, std::size_t limit);

void UzMtfEncode(std::span<unsigned char> data);
void UzMtfDecode(std::span<unsigned char> data);

UzBytes UzHuffmanEncode(UzView in);
UzBytes UzHuffmanDecode(UzView in, std::size_t limit);

// A source over bytes in memory.
UzSource UzViewSource(UzView in);
