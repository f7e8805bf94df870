// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "foundation/Sha1.h"

namespace {

// Compares the hex digest of a text fed in a single Update with its fixed SHA-1 value, for texts
// up to 1000 bytes, which span several 64-byte blocks. A mismatch prints the text's length.
TEST(Sha1, KnownDigests) {
    const std::pair<std::string, const char*> cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {std::string(1000, 'a'), "291e9a6c66994949b57ba5e650361e98fc36b1ba"},
    };
    for (const auto& [text, digest] : cases) {
        CSha1 sha;
        sha.Update(text);
        EXPECT_EQ(sha.HexDigest(), digest) << text.size();
    }
}

}  // namespace
