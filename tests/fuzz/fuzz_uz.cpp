// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Fuzz target: a redirect file (.uz and .uz2) from arbitrary bytes. Decoding
// may fail only with a CError, and what decodes must come back the same
// through the encoder and the decoder again, and the same when the file is
// read a few bytes at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "archive/uz/UzFile.h"
#include "foundation/Error.h"

namespace {

// A few bytes may declare a long run of one symbol; a smaller limit than the
// program's keeps such inputs cheap (the limit's own check is the same) and
// the target near a thousand runs a second under the sanitizers.
constexpr std::size_t kLimit = 1 << 20;
// Re-encoding sorts whole blocks: more than one block (0x40000 bytes) is
// enough to cross a block boundary.
constexpr std::size_t kRoundTrip = 0x50000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UzView file(data, size);
    try {
        const SUzContents contents = UzDecode(file, "fuzz.uz", kLimit);
        // A few bytes at a time: the stages keep their place between pieces.
        std::size_t pos = 0;
        const UzSource source = [&](unsigned char* out, std::size_t want) {
            const std::size_t n = std::min({want, std::size_t{7}, size - pos});
            std::memcpy(out, data + pos, n);
            pos += n;
            return n;
        };
        CUzCollectStage pieces;
        UzDecodeStream(source, "fuzz.uz", kLimit, pieces);
        if (pieces.bytes != contents.data) std::abort();
        if (contents.data.size() <= kRoundTrip) {
            const UzBytes again = UzEncode(contents.data, contents.name, contents.signature);
            if (UzDecode(again, "again.uz", kLimit).data != contents.data) std::abort();
        }
    } catch (const CError&) {
    }
    try {
        const UzBytes decoded = Uz2Decode(file, "fuzz.uz2", kLimit);
        if (Uz2Decode(Uz2Encode(decoded), "again.uz2", kLimit) != decoded) std::abort();
    } catch (const CError&) {
    }
    return 0;
}
