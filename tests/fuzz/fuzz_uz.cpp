// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Fuzz target: a redirect file (.uz and .uz2) from arbitrary bytes. Decoding
// may fail only with a CError, and what decodes must come back the same
// through the encoder and the decoder again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "archive/UzFile.h"
#include "foundation/Error.h"

namespace {

constexpr std::size_t kLimit = 16 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const UzView file(data, size);
    try {
        const SUzContents contents = UzDecode(file, "fuzz.uz", kLimit);
        if (contents.data.size() <= (1u << 20)) {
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
