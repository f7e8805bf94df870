// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/read/UmodReader.h"

#include <algorithm>
#include <array>

#include "archive/UmodCrc32.h"
#include "foundation/Error.h"

namespace {

// Checks a whole package once, then serves its files as plain ranges of the source. ReadDirectory
// checks the trailer and the checksum, parses the directory through CDirCursor and rejects files
// that leave the data part or overlap; only then does the constructor take the source. After that
// NextEntry points position_ and dataLeft_ at the next entry and ReadData advances them, so
// ReadData has nothing to give until NextEntry has returned true.
constexpr std::size_t kPiece = 1 << 16;
// The shortest directory entry: a one-byte length, a one-character name
// with its zero byte, offset, size and flags.
constexpr std::uint64_t kMinEntry = 1 + 2 + 12;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
std::uint32_t Le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Reads the directory through a small window so that a lying count costs
// no more than the directory's own bytes.
class CDirCursor {
public:
    CDirCursor(const CArchiveSpool& source, std::uint64_t at, std::uint64_t end)
        : source(source), at_(at), end_(end) {}
    std::uint64_t Left() const { return end_ - at_; }
    bool Take(void* out, std::size_t n) {
        if (n > Left()) return false;
        source.ReadAt(at_, out, n);
        at_ += n;
        return true;
    }
    bool Byte(unsigned char& b) { return Take(&b, 1); }
    // A compact index that must be non-negative and below 2^31.
    bool Index(std::uint64_t& value) {
        unsigned char b = 0;
        if (!Byte(b) || (b & 0x80)) return false;
        // The first byte holds six value bits, 0x40 for more to follow and 0x80 for the sign;
        // later bytes hold seven bits and use 0x80 for more. The bytes 64 01 give 0x24 + (1 << 6)
        // = 100.
        value = b & 0x3F;
        bool more = b & 0x40;
        for (int shift = 6; more; shift += 7) {
            // The fifth byte, at shift 27, is the last one taken. Its bits can reach bit 33, hence
            // the 64-bit value and the range test at the end.
            if (shift > 27 || !Byte(b)) return false;
            value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            more = b & 0x80;
        }
        return value < 0x80000000u;
    }

private:
    const CArchiveSpool& source;
    std::uint64_t at_;
    std::uint64_t end_;
};

}  // namespace

// directory_ is declared before source_, so the check runs before source is moved from; swapping
// the two members would check a moved-from spool.
CUmodReader::CUmodReader(CArchiveSpool&& source) : directory_(ReadDirectory(source)), source_(std::move(source)) {}

bool CUmodReader::HasTrailer(const CArchiveSpool& source) {
    if (source.GetSize() < kTrailerSize) return false;
    unsigned char magic[4];
    source.ReadAt(source.GetSize() - kTrailerSize, magic, 4);
    return Le32(magic) == kMagic;
}

std::vector<SUmodDirEntry> CUmodReader::ReadDirectory(const CArchiveSpool& source) {
    const auto Fail = [&](const std::string& reason) { throw CError(source.GetName(), reason); };
    std::vector<SUmodDirEntry> directory;
    const std::uint64_t size = source.GetSize();
    if (!HasTrailer(source)) Fail("Not a UMOD package");
    std::array<unsigned char, kTrailerSize> trailer{};
    const std::uint64_t trailerAt = size - kTrailerSize;
    source.ReadAt(trailerAt, trailer.data(), trailer.size());
    const std::uint32_t dirOffset = Le32(&trailer[4]);
    if (Le32(&trailer[8]) != size) Fail("UMOD size in the trailer differs from the file's");
    // An offset equal to trailerAt passes here and fails at the count, as even an empty directory
    // needs that one byte.
    if (dirOffset > trailerAt) Fail("UMOD directory outside the package");

    CUmodCrc32 crc;
    std::vector<unsigned char> piece(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, trailerAt)));
    for (std::uint64_t at = 0; at < trailerAt;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), trailerAt - at));
        source.ReadAt(at, piece.data(), n);
        crc.Update(piece.data(), n);
        at += n;
    }
    if (crc.GetValue() != Le32(&trailer[16])) Fail("UMOD checksum mismatch");

    CDirCursor dir(source, dirOffset, trailerAt);
    std::uint64_t count = 0;
    // An entry takes at least kMinEntry = 15 bytes, so 100 bytes left allow a count of 6 at most;
    // this bounds the reserve below.
    if (!dir.Index(count) || count > dir.Left() / kMinEntry) Fail("Bad UMOD directory");
    directory.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t length = 0;
        if (!dir.Index(length) || length == 0 || length > dir.Left()) Fail("Bad UMOD directory entry");
        SUmodDirEntry entry;
        entry.name.resize(static_cast<std::size_t>(length));
        unsigned char fields[12];
        if (!dir.Take(entry.name.data(), entry.name.size()) || !dir.Take(fields, sizeof fields))
            Fail("Bad UMOD directory entry");
        // The name ends at its zero byte.
        entry.name.resize(std::min(entry.name.find('\0'), entry.name.size()));
        entry.offset = Le32(fields);
        entry.size = Le32(fields + 4);
        entry.flags = Le32(fields + 8);
        // Both fields are 32-bit, so the sum is made in 64 bits: 0xFFFFFFFF + 2 would otherwise
        // wrap to 1 and pass.
        if (static_cast<std::uint64_t>(entry.offset) + entry.size > dirOffset)
            Fail("UMOD file outside the data: " + entry.name);
        directory.push_back(std::move(entry));
    }
    if (dir.Left() != 0) Fail("UMOD directory does not end at the trailer");

    // No byte may belong to two files: a directory that lists the same
    // bytes many times would unpack to far more than the package holds.
    std::vector<const SUmodDirEntry*> byOffset;
    // The pointers stay good because directory gets no more entries; sorting them keeps the stored
    // order for NextEntry.
    for (const SUmodDirEntry& e : directory) byOffset.push_back(&e);
    std::sort(byOffset.begin(), byOffset.end(),
              [](const SUmodDirEntry* a, const SUmodDirEntry* b) { return a->offset < b->offset; });
    std::uint64_t end = 0;
    for (const SUmodDirEntry* e : byOffset) {
        // An empty file owns no bytes, so it may sit inside another's range.
        if (e->size == 0) continue;
        if (e->offset < end) Fail("UMOD files overlap: " + e->name);
        end = static_cast<std::uint64_t>(e->offset) + e->size;
    }
    return directory;
}

bool CUmodReader::NextEntry(SArchiveEntry& entry) {
    if (next_ >= directory_.size()) {
        // After the end ReadData gives 0, even if the last file was not read out.
        dataLeft_ = 0;
        return false;
    }
    const SUmodDirEntry& d = directory_[next_++];
    entry = SArchiveEntry{};
    entry.name = d.name;
    entry.kind = EArchiveEntryKind::File;
    entry.size = d.size;
    position_ = d.offset;
    dataLeft_ = d.size;
    return true;
}

std::size_t CUmodReader::ReadData(void* buffer, std::size_t count) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, dataLeft_));
    source_.ReadAt(position_, buffer, n);
    position_ += n;
    dataLeft_ -= n;
    return n;
}
