// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "UmodReader.h"

namespace testsupport {

namespace {

// Parses a UMOD package held in memory and stops at the first rule it breaks. ReadUmod starts from
// the 20-byte trailer, whose five little-endian words it reads with Le32At, then walks the
// directory, where CompactIndex decodes the file count and the name lengths. CompactIndex checks
// bounds itself and moves the caller's position forward; Le32At checks nothing, so its callers
// must first prove that four bytes are there.
std::uint32_t Le32At(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
    return v;
}

// The first byte holds a sign bit, a continue bit (0x40) and six value bits; later bytes hold a
// continue bit (0x80) and seven value bits. Bytes 0x41 0x02 give 1 + (2 << 6) = 129. Negative
// numbers are refused.
bool CompactIndex(const std::string& s, std::size_t& at, std::uint64_t& value) {
    if (at >= s.size()) return false;
    unsigned char b = static_cast<unsigned char>(s[at++]);
    if (b & 0x80) return false;
    value = b & 0x3F;
    for (int shift = 6; b & (shift == 6 ? 0x40 : 0x80); shift += 7) {
        if (at >= s.size() || shift > 35) return false;
        b = static_cast<unsigned char>(s[at++]);
        value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    }
    return true;
}

}  // namespace

std::uint32_t InstallerCrc(std::string_view bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= static_cast<std::uint32_t>(b) << 24;
        for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    }
    return ~c;
}

std::vector<UmodFile> ReadUmod(const std::string& u, std::string* problem) {
    std::vector<UmodFile> files;
    // A failure still returns the files read before it.
    auto fail = [&](const std::string& why) {
        *problem = why;
        return files;
    };
    problem->clear();
    if (u.size() < 20) return fail("shorter than the trailer");
    const std::size_t t = u.size() - 20;
    if (Le32At(u, t) != 0x9FE3C5A3u) return fail("bad magic");
    if (Le32At(u, t + 8) != u.size()) return fail("stated size differs from the file's");
    if (Le32At(u, t + 12) != 1) return fail("unknown version");
    if (Le32At(u, t + 16) != InstallerCrc(std::string_view(u).substr(0, t))) return fail("checksum mismatch");
    std::size_t at = Le32At(u, t + 4);
    std::uint64_t count = 0;
    if (at > t || !CompactIndex(u, at, count)) return fail("bad directory offset or count");
    std::uint64_t expected = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t length = 0;
        // Covers the name and the three words after it, so the unchecked reads below stay ahead of
        // the trailer.
        if (!CompactIndex(u, at, length) || length == 0 || at + length + 12 > t) return fail("bad entry");
        UmodFile f;
        f.name = u.substr(at, length - 1);
        if (u[at + length - 1] != '\0') return fail("name without its zero byte: " + f.name);
        at += length;
        const std::uint32_t offset = Le32At(u, at), size = Le32At(u, at + 4);
        f.flags = Le32At(u, at + 8);
        at += 12;
        // Files must lie back to back from offset 0 in directory order. The sum is 64-bit, so a
        // huge size cannot wrap around and pass.
        if (offset != expected || offset + static_cast<std::uint64_t>(size) > Le32At(u, t + 4))
            return fail("file outside the data: " + f.name);
        expected += size;
        f.data = u.substr(offset, size);
        files.push_back(std::move(f));
    }
    if (expected != Le32At(u, t + 4)) return fail("data not covered by the files");
    if (at != t) return fail("directory does not end at the trailer");
    return files;
}

}  // namespace testsupport
