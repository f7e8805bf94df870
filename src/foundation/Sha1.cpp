// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/Sha1.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/Error.h"
#include "foundation/FileHandle.h"

namespace {

// Computes SHA-1 incrementally. Update collects bytes of any length in a 64-byte buffer and passes
// each full one to Block, which mixes it into the five words of state_. HexDigest pads through the
// same Update and prints the state, so it changes the object and comes last. FileSha1 feeds a file
// through these in pieces, without holding it whole in memory.
std::uint32_t Rotl(std::uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

}  // namespace

CSha1::CSha1() : state_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u}, buffer_{} {}

void CSha1::Block(const std::uint8_t* block) {
    std::uint32_t w[80];
    // Words are put together with the high byte first, as SHA-1 requires, whatever the byte order
    // of the machine.
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i) w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3], e = state_[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f, k;
        if (i < 20) {
            // Each bit of b chooses between the bits of c and d: a 1 takes c, a 0 takes d.
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            // The majority of the three bits: 1 where at least two of them are 1.
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        // The sum relies on unsigned arithmetic wrapping modulo 2^32.
        const std::uint32_t t = Rotl(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = Rotl(b, 30);
        b = a;
        a = t;
    }
    state_[0] += a;
    state_[1] += b;
    state_[2] += c;
    state_[3] += d;
    state_[4] += e;
}

void CSha1::Update(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    length_ += size;
    while (size > 0) {
        // buffered_ is below 64 whenever the loop starts, so take is at least 1. For 100 bytes
        // into an empty buffer, 64 go to Block and 36 stay buffered.
        const std::size_t take = std::min(size, sizeof buffer_ - buffered_);
        std::memcpy(buffer_ + buffered_, p, take);
        buffered_ += take;
        p += take;
        size -= take;
        if (buffered_ == sizeof buffer_) {
            Block(buffer_);
            buffered_ = 0;
        }
    }
}

std::string CSha1::HexDigest() {
    // Taken before the padding, because Update adds the padding bytes to length_ as well.
    const std::uint64_t bits = length_ * 8;
    const std::uint8_t one = 0x80;
    // For "abc" the 0x80 makes 4 bytes, 52 zeros make 56 and the length fills the block to 64.
    // With 60 bytes buffered the zeros run through the end of that block and on to byte 56 of the
    // next.
    Update(&one, 1);
    const std::uint8_t zero = 0;
    while (buffered_ != 56) Update(&zero, 1);
    std::uint8_t tail[8];
    for (int i = 0; i < 8; ++i) tail[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
    Update(tail, sizeof tail);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (std::uint32_t word : state_)
        for (int shift = 28; shift >= 0; shift -= 4) text += kHex[(word >> shift) & 0xF];
    return text;
}

std::string FileSha1(const std::string& path) {
    const CFileHandle file = CFileHandle::Open(path, "rb");
    if (!file) throw CError::System(path, errno);
    CSha1 sha;
    std::vector<char> buffer(1 << 16);
    // fread returns 0 both at the end and on an error; ferror afterwards tells them apart.
    for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0;)
        sha.Update(buffer.data(), got);
    if (std::ferror(file.get())) throw CError(path, "Read error");
    return sha.HexDigest();
}
