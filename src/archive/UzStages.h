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

UzBytes UzRleEncode(UzView in);
UzBytes UzRleDecode(UzView in, std::size_t limit);

// blockSize: 1..kUzBlockSize.
UzBytes UzBwtEncode(UzView in, std::size_t blockSize = kUzBlockSize, const UzCheckpoint& checkpoint = {});
UzBytes UzBwtDecode(UzView in, std::size_t limit);

void UzMtfEncode(std::span<unsigned char> data);
void UzMtfDecode(std::span<unsigned char> data);

UzBytes UzHuffmanEncode(UzView in);
UzBytes UzHuffmanDecode(UzView in, std::size_t limit);
