// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/ZipStreamTar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "foundation/Error.h"

namespace {

// A larger size would lose its upper digits in PutOctal, so MakeHeader refuses it. The limit,
// 8589934591, is written as eleven sevens.
constexpr std::uint64_t kMaxEntrySize = (std::uint64_t(1) << 33) - 1;  // 11 octal digits

// value in octal with leading zeros, cut to its last `digits` digits, then a zero byte.
void PutOctal(unsigned char* field, std::uint64_t value, int digits) {
    // Fills from the right, three bits a digit: 1000 in 11 digits becomes 00000001750. The field
    // must have room for digits + 1 bytes.
    for (int i = digits - 1; i >= 0; --i, value >>= 3) field[i] = static_cast<unsigned char>('0' + (value & 7));
    field[digits] = 0;
}

}  // namespace

// blockPos_ starts at the block's end, so the first Read finds nothing to copy and asks NextBlock
// for the first header.
CZipStreamTar::CZipStreamTar(const CTarFile_l& entries) : entries_(entries) { std::memset(block_, 0, sizeof block_); }

CZipStreamTar::~CZipStreamTar() { CloseFile(); }

void CZipStreamTar::CloseFile() {
    file_.reset();
}

void CZipStreamTar::Seek(std::int64_t, int) { throw CError("Unable to seek tar stream"); }
std::int64_t CZipStreamTar::Tell() { throw CError("Unable to seek tar stream"); }
std::size_t CZipStreamTar::Write(const void*, std::size_t) { throw CError("Unable to write tar stream"); }
std::int64_t CZipStreamTar::GetSize() { throw CError("Can't get size"); }

bool CZipStreamTar::IsEof() {
    // True only once the second zero block has been copied out in full, not when it is merely
    // prepared.
    return blockPos_ >= sizeof block_ && left_ == 0 && next_ >= entries_.size() && endBlocks_ == 2;
}

void CZipStreamTar::GiveProgress(CZipNotification& n) const {
    // produced_ counts file data alone, without headers and padding.
    n.SetFileName(currentName_);
    n.SetFilesDone(started_);
    n.SetFileBytes(static_cast<std::int32_t>(size_));
    n.SetFileBytesDone(static_cast<std::int32_t>(produced_));
}

void CZipStreamTar::MakeHeader(unsigned char* block, const std::string& name, std::uint64_t size,
                               std::int64_t time) {
    // The limit leaves at least one zero byte after the name in its 100-byte field.
    if (name.size() >= 100) throw CError(name, "Too long");
    if (size > kMaxEntrySize) throw CError(name, "too big for a TAR: at most 8 GiB \u2212 1 per file");
    std::memset(block, 0, 512);
    std::memcpy(block, name.data(), name.size());
    std::memcpy(block + 100, "0000666", 8);
    std::memcpy(block + 108, "0000000", 8);
    std::memcpy(block + 116, "0000000", 8);
    PutOctal(block + 124, size, 11);
    PutOctal(block + 136, static_cast<std::uint64_t>(std::max<std::int64_t>(time, 0)), 11);
    // The checksum is taken with its own field filled with spaces, which add 8 * 32 = 256 to the
    // sum; only then is the result written over them.
    std::memset(block + 148, ' ', 8);
    unsigned sum = 0;
    for (int i = 0; i < 512; ++i) sum += block[i];
    PutOctal(block + 148, sum, 7);
}

void CZipStreamTar::StartEntry() {
    // An empty file reads no data block that would close it, so its handle is still open here.
    // Left open, it would make NextBlock read a following memory entry from that file.
    CloseFile();
    currentName_.clear();
    if (next_ >= entries_.size()) return;
    const CTarFile& entry = entries_[next_];
    if (entry.IsFile()) {
        const std::string& path = *entry.GetSourcePath();
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) throw CError::System(path, errno);
        // The size found here is binding: a file that grows later is cut at it, one that shrinks
        // fails while it is read.
        MakeHeader(block_, entry.GetName(), static_cast<std::uint64_t>(st.st_size), st.st_mtime);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file) throw CError::System(path, errno);
        file_.reset(file);
        currentPath_ = path;
        size_ = static_cast<std::uint64_t>(st.st_size);
    } else {
        MakeHeader(block_, entry.GetName(), entry.GetSize(), std::time(nullptr));
        memory_ = entry.GetData();
        size_ = entry.GetSize();
    }
    // The position moves on only after the steps above have succeeded. If one throws, blockPos_
    // still marks the block as used up, so a half-made header is not given out.
    ++next_;
    ++started_;
    currentName_ = entry.GetName();
    left_ = size_;
    produced_ = 0;
    blockPos_ = 0;
}

void CZipStreamTar::NextBlock() {
    // Reached only when the current block is used up. With no data left, the next block is the
    // following entry's header or one of the closing zero blocks.
    if (left_ == 0) {
        if (next_ < entries_.size()) {
            StartEntry();
            return;
        }
        // The end of the archive: two zero blocks.
        std::memset(block_, 0, sizeof block_);
        ++endBlocks_;
        blockPos_ = 0;
        return;
    }
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, sizeof block_));
    // The last block of an entry is padded with zeros: 700 bytes take a full block, then 188 bytes
    // and 324 zeros. Without this, bytes of the previous block would follow the data.
    if (take < sizeof block_) std::memset(block_ + take, 0, sizeof block_ - take);
    if (file_) {
        // Cleared so that an older error number is not reported; EIO stands in when the read sets
        // none.
        errno = 0;
        const std::size_t got = std::fread(block_, 1, take, file_.get());
        if (std::ferror(file_.get())) throw CError::System(currentPath_, errno ? errno : EIO);
        if (got != take) throw CError::File(currentPath_, "File size changed");
    } else {
        std::memcpy(block_, memory_, take);
        memory_ += take;
    }
    left_ -= take;
    produced_ += take;
    if (left_ == 0) CloseFile();
    blockPos_ = 0;
}

std::size_t CZipStreamTar::ReadWholeBlocks(unsigned char* out, std::size_t room) {
    // Rounds down to whole blocks: with 1300 bytes left and room for 4096 it reads 1024, and
    // NextBlock pads the remaining 276. Read calls this only when both left_ and the room are at
    // least 512, so take is not zero.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left_, room)) / 512 * 512;
    errno = 0;
    const std::size_t got = std::fread(out, 1, take, file_.get());
    if (std::ferror(file_.get())) throw CError::System(currentPath_, errno ? errno : EIO);
    if (got != take) throw CError::File(currentPath_, "File size changed");
    left_ -= take;
    produced_ += take;
    if (left_ == 0) CloseFile();
    return take;
}

std::size_t CZipStreamTar::Read(void* buffer, std::size_t count) {
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t given = 0;
    while (given < count) {
        // The block buffer must be used up first, or file data would overtake a header still being
        // copied out.
        if (blockPos_ >= sizeof block_ && file_ && left_ >= sizeof block_ && count - given >= sizeof block_) {
            // Whole blocks of file data go straight to the caller.
            given += ReadWholeBlocks(out + given, count - given);
            continue;
        }
        if (blockPos_ >= sizeof block_) {
            if (IsEof()) break;
            NextBlock();
            continue;
        }
        const std::size_t n = std::min(count - given, sizeof block_ - blockPos_);
        std::memcpy(out + given, block_ + blockPos_, n);
        blockPos_ += n;
        given += n;
    }
    // Less than count means the archive has ended.
    return given;
}
