// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/ZipStreamUmod.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/EntryName.h"
#include "foundation/Error.h"

namespace {

// Sizes and offsets are read back as signed 32-bit numbers.
constexpr std::uint64_t kMaxPackage = 0x7FFFFFFFu;
// Checked for each item before sizes are added up, which also keeps the sum in GetSize far from
// overflow.
constexpr std::int64_t kMaxItem = 0x7FFFFFFF;
// First number of the 20-byte trailer.
constexpr std::uint32_t kMagic = 0x9FE3C5A3u;

void Put32(std::vector<unsigned char>& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Counts the bytes PutCompactIndex would write, and must stay in step with it: 6 bits in the first
// byte, 7 in each further one. So 63 takes one byte, 64 takes two and 8192 takes three.
std::uint64_t CompactIndexLength(std::uint64_t value) {
    std::uint64_t length = 1;
    for (value >>= 6; value; value >>= 7) ++length;
    return length;
}

// One directory entry: name length, name with its zero byte, then offset, size and flags at 4
// bytes each. A 5-letter name gives 1 + 6 + 12 = 19.
std::uint64_t EntryLength(const CUmodItem& item) {
    const std::uint64_t nameLength = item.name.size() + 1;
    return CompactIndexLength(nameLength) + nameLength + 12;
}

}  // namespace

CZipStreamUmod::~CZipStreamUmod() { CloseFile(); }

void CZipStreamUmod::CloseFile() {
    file_.reset();
}

// Low bits go first, and bit 6 of the first byte or bit 7 of a later one says that more follow.
// 300 is 4 * 64 + 44, so it becomes 0x6C, 0x04.
void CZipStreamUmod::PutCompactIndex(std::vector<unsigned char>& out, std::uint64_t value) {
    unsigned char byte = static_cast<unsigned char>(value & 0x3F);
    value >>= 6;
    if (value) byte |= 0x40;
    out.push_back(byte);
    while (value) {
        byte = static_cast<unsigned char>(value & 0x7F);
        value >>= 7;
        if (value) byte |= 0x80;
        out.push_back(byte);
    }
}

void CZipStreamUmod::Append(CUmodItem item) {
    // The items must stay fixed once reading starts, because offsets, directory and total size all
    // follow from them.
    if (started_) throw CError(item.name, "Can't add to a package being read");
    CheckEntryName(item.name);
    // Copied before the item is moved into the list, since the error below still needs it.
    const std::string subject = item.sourcePath ? *item.sourcePath : item.name;
    if (item.size > kMaxItem) throw CError(subject, "too big for a UMOD: at most 2 GiB \u2212 1 per file");
    // Item data lies back to back from the start of the package, so sizes 10, 0 and 5 get offsets
    // 0, 10 and 10.
    std::int64_t offset = 0;
    for (const CUmodItem& other : items_) offset += other.size;
    item.offset = offset;
    items_.push_back(std::move(item));
    // The total includes directory and trailer, so it is easiest to measure with the item in the
    // list; on failure the item is taken out and the package stays as it was.
    if (static_cast<std::uint64_t>(GetSize()) > kMaxPackage) {
        items_.pop_back();
        throw CError(subject, "too big for a UMOD: at most 2 GiB \u2212 1 in all");
    }
    current_ = 0;
}

// Only the size is taken now. The file is opened when its data is due and must then still supply
// that many bytes.
void CZipStreamUmod::AddFile(const std::string& path, const std::string& name, std::int32_t flags) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw CError::System(path, errno);
    CUmodItem item;
    item.size = st.st_size;
    item.sourcePath = path;
    item.name = name;
    item.flags = flags;
    Append(std::move(item));
}

void CZipStreamUmod::AddMemory(const void* data, std::int64_t size, const std::string& name, std::int32_t flags) {
    CUmodItem item;
    // Only the pointer is kept, so the memory must stay valid until the item has been read. Null
    // data or a negative size gives an empty item.
    item.data = static_cast<const unsigned char*>(data);
    item.size = data ? std::max<std::int64_t>(size, 0) : 0;
    item.name = name;
    item.flags = flags;
    Append(std::move(item));
}

void CZipStreamUmod::Seek(std::int64_t, int) { throw CError("Can't seek"); }
std::int64_t CZipStreamUmod::Tell() { throw CError("Can't seek"); }
std::size_t CZipStreamUmod::Write(const void*, std::size_t) { throw CError("Can't write"); }

std::string CZipStreamUmod::GetName() {
    // current_ counts items in the data phase and again in the directory phase, so both name the
    // item being given.
    if (phase_ <= kDirectory && current_ < items_.size()) return items_[current_].name;
    return "UMOD stream";
}

std::int64_t CZipStreamUmod::GetSize() {
    // The directory's item count plus five trailer numbers of 4 bytes. One item of 100 bytes with
    // a 5-letter name makes 1 + 20 + 100 + 19 = 140.
    std::uint64_t total = CompactIndexLength(items_.size()) + 20;
    for (const CUmodItem& item : items_) total += static_cast<std::uint64_t>(item.size) + EntryLength(item);
    return static_cast<std::int64_t>(total);
}

// Moves past whatever is used up, so that the position always names what
// comes next: the next item with data left, the next directory entry, the
// trailer or the end.
void CZipStreamUmod::Settle() {
    if (phase_ == kData) {
        // A loop rather than a single step, so that empty items are passed over too.
        while (current_ < items_.size() && given_ >= items_[current_].size) {
            CloseFile();
            ++current_;
            given_ = 0;
        }
        if (current_ < items_.size()) return;
        phase_ = kDirectory;
        current_ = 0;
        pending_.clear();
        PutCompactIndex(pending_, items_.size());
        pendingPos_ = 0;
        // The pending bytes are the item count, not an entry, so using them up must not advance
        // current_.
        pendingIsEntry_ = false;
    }
    if (phase_ == kDirectory) {
        while (pendingPos_ >= pending_.size()) {
            if (pendingIsEntry_) ++current_;
            pending_.clear();
            pendingPos_ = 0;
            // After the last entry the trailer is made: magic, directory offset, total size,
            // version and CRC. The directory starts where the data ends, so its offset is the sum
            // of the item sizes.
            if (current_ >= items_.size()) {
                std::uint64_t dirOffset = 0;
                for (const CUmodItem& item : items_) dirOffset += static_cast<std::uint64_t>(item.size);
                Put32(pending_, kMagic);
                Put32(pending_, static_cast<std::uint32_t>(dirOffset));
                Put32(pending_, static_cast<std::uint32_t>(GetSize()));
                Put32(pending_, version_);
                // The CRC is final by now, because Read adds the last directory bytes to it before
                // it calls Settle again.
                Put32(pending_, crc_.GetValue());
                phase_ = kTrailer;
                return;
            }
            const CUmodItem& item = items_[current_];
            PutCompactIndex(pending_, item.name.size() + 1);
            pending_.insert(pending_.end(), item.name.begin(), item.name.end());
            pending_.push_back(0);
            Put32(pending_, static_cast<std::uint32_t>(item.offset));
            Put32(pending_, static_cast<std::uint32_t>(item.size));
            Put32(pending_, static_cast<std::uint32_t>(item.flags));
            pendingIsEntry_ = true;
        }
        return;
    }
    if (phase_ == kTrailer && pendingPos_ >= pending_.size()) phase_ = kFinished;
}

std::size_t CZipStreamUmod::ReadData(unsigned char* out, std::size_t count) {
    const CUmodItem& item = items_[current_];
    // Stays within one item; Read loops for the rest. Settle has made sure that this item has data
    // left.
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(item.size - given_, count));
    if (item.sourcePath) {
        const std::string& path = *item.sourcePath;
        // Opened once per item and read on from where the last call stopped; Settle closes it when
        // the item is used up.
        if (!file_) {
            file_ = CFileHandle::Open(path, "rb");
            if (!file_) throw CError::System(path, errno);
        }
        errno = 0;
        const std::size_t got = std::fread(out, 1, want, file_.get());
        if (std::ferror(file_.get())) throw CError::System(path, errno ? errno : EIO);
        if (got != want) throw CError::File(path, "File size changed");
    } else {
        std::memcpy(out, item.data + given_, want);
    }
    given_ += static_cast<std::int64_t>(want);
    return want;
}

std::size_t CZipStreamUmod::Read(void* buffer, std::size_t count) {
    // From here on Append refuses new items, even if count is 0.
    started_ = true;
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t given = 0;
    while (given < count) {
        Settle();
        if (phase_ == kFinished) break;
        std::size_t n;
        if (phase_ == kData) {
            n = ReadData(out + given, count - given);
        } else {
            n = std::min(count - given, pending_.size() - pendingPos_);
            std::memcpy(out + given, pending_.data() + pendingPos_, n);
            pendingPos_ += n;
        }
        // The CRC covers data and directory but not the trailer that carries it.
        if (phase_ != kTrailer) crc_.Update(out + given, n);
        given += n;
    }
    // Settles once more so that the state is current between calls: after the last byte the phase
    // is already kFinished, and GetName gives the item that comes next.
    Settle();
    return given;
}
