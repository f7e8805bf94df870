// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "foundation/Text.h"

namespace {

// The largest entry array a table may ask for; beyond it the count cannot
// be held and the table fails with "Out of memory" without allocating.
constexpr std::uint64_t kMaxArrayBytes = 0x80000000ull;

// Sixteen bytes become 32 upper-case digits in stored order, high half first and without
// separators: byte 0x3A adds "3A".
std::string GuidText(const byte_t* bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(32);
    for (int i = 0; i < 16; ++i) {
        text += kHex[bytes[i] >> 4];
        text += kHex[bytes[i] & 0x0F];
    }
    return text;
}

}  // namespace

// Open must come first: Setup reads through the stream, and its count checks need size_.
// Afterwards the position is wherever the header ended, so a table reader has to Seek to its own
// offset.
CUnFile::CUnFile(const std::string& path) : fileName_(path) {
    UnWrapped("CUnFile::CUnFile", [&] {
        Open();
        Setup();
    });
}

CUnFile::CUnFile(const std::string& name, std::span<const byte_t> data) : fileName_(name) {
    UnWrapped("CUnFile::CUnFile", [&] {
        // The bytes are copied, so the caller's buffer may go away after construction.
        memory_.assign(data.begin(), data.end());
        inMemory_ = true;
        size_ = memory_.size();
        Setup();
    });
}

CUnFile::CUnFile(const std::string& name, SUnSource source) : fileName_(name), source_(std::move(source)) {
    UnWrapped("CUnFile::CUnFile", [&] {
        // Here inMemory_ only means that there is no stream. memory_ stays empty, and Fetch tells
        // the two cases apart by source_.read.
        inMemory_ = true;
        size_ = source_.size;
        Setup();
    });
}

CUnFile::~CUnFile() = default;

// Needs only the first 6 bytes: the signature, then the low half of the version dword, the same
// value Setup keeps in version_. The range check of Setup is not made here.
std::optional<std::uint16_t> UnPackageVersion(std::span<const byte_t> head) {
    if (head.size() < 6 || LeToHost32(head.data()) != CUnFile::kSignature) return std::nullopt;
    return LeToHost16(head.data() + 4);
}

void CUnFile::Open() {
    struct stat st {};
    if (::stat(fileName_.c_str(), &st) != 0) ThrowSystemError(errno);
    // Only plain files have a size to check tables against.
    if (S_ISDIR(st.st_mode)) ThrowSystemError(EISDIR);
    // Pipes and devices report no usable size, and GetRemaining depends on one.
    if (!S_ISREG(st.st_mode)) throw CError::File(fileName_, "Not a regular file");
    stream_.reset(std::fopen(fileName_.c_str(), "rb"));
    if (!stream_) ThrowSystemError(errno);
    size_ = static_cast<std::uint64_t>(st.st_size);
}

void CUnFile::Setup() {
    UnWrapped("CUnFile::Setup", [&] {
        signature_ = ReadDword();
        if (signature_ != kSignature) throw CError::File(fileName_, "Not an Unreal package");
        dword_t versionWord = ReadDword();
        // One dword holds both numbers: 0x001B0045 gives version 69 and licensee mode 27.
        version_ = static_cast<std::uint16_t>(versionWord & 0xFFFF);
        licenseeMode_ = static_cast<std::uint16_t>(versionWord >> 16);
        if (version_ < 1 || version_ > 300)
            throw CError(fileName_, "Version out of range", IntToStr(version_));
        packageFlags_ = ReadDword();
        nameCount_ = ReadDword();
        nameOffset_ = ReadDword();
        exportCount_ = ReadDword();
        exportOffset_ = ReadDword();
        importCount_ = ReadDword();
        importOffset_ = ReadDword();
        byte_t guid[16];
        if (version_ < 68) {
            heritageCount_ = ReadDword();
            heritageOffset_ = ReadDword();
            // Before version 68 the GUID is not in the header but at the heritage offset, so
            // reading it moves the position away from the header.
            Seek(heritageOffset_);
            ReadRawData(guid, sizeof guid);
            guid_ = GuidText(guid);
        } else {
            ReadRawData(guid, sizeof guid);
            guid_ = GuidText(guid);
            dword_t generations = ReadDword();
            // A generation is two dwords, 8 bytes both stored and in memory. The reserve is capped
            // by the data left, so a damaged count costs no memory up front; the loop then fails
            // when the data runs out.
            std::size_t reserve = ReserveFor(generations, 8, 2 * sizeof(dword_t));
            generationExportCounts_.reserve(reserve);
            generationNameCounts_.reserve(reserve);
            for (dword_t i = 0; i < generations; ++i) {
                generationExportCounts_.push_back(ReadDword());
                generationNameCounts_.push_back(ReadDword());
            }
        }
    });
}

// Returns fewer bytes than asked at the end of the data and does not throw; ReadRawData turns the
// shortfall into an error.
std::size_t CUnFile::Fetch(byte_t* dst, std::size_t n) {
    // The stream belongs to this object alone: no locking is needed.
    if (!inMemory_) return fread_unlocked(dst, 1, n, stream_.get());
    if (source_.read) {
        const std::size_t got = memoryPos_ < size_ ? source_.read(memoryPos_, dst, n) : 0;
        memoryPos_ += got;
        return got;
    }
    // Seek accepts positions past the end, where a plain unsigned subtraction would wrap to a huge
    // count.
    std::uint64_t available = memoryPos_ < memory_.size() ? memory_.size() - memoryPos_ : 0;
    std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(n, available));
    if (got) std::memcpy(dst, memory_.data() + memoryPos_, got);
    memoryPos_ += got;
    return got;
}

bool CUnFile::StreamFailed() const {
    return !inMemory_ && ferror_unlocked(stream_.get());
}

void CUnFile::ThrowSystemError(int error) const {
    throw CError::System(fileName_, error);
}

void CUnFile::ThrowNotEnoughData(std::size_t wanted) const {
    throw CError::File(fileName_, "Not enough data (wanted " + std::to_string(wanted) + " bytes)");
}

// The buffer is zeroed first, so after a failed read the part that was not reached holds zeros,
// not stale bytes.
void CUnFile::ReadRawData(void* buffer, std::size_t size) {
    UnWrapped("CUnFile::ReadRawData", [&] {
        byte_t* out = static_cast<byte_t*>(buffer);
        if (size) std::memset(out, 0, size);
        for (std::size_t done = 0; done < size;) {
            std::size_t piece = std::min(kPieceSize, size - done);
            // Cleared so that an old error is not reported for this read; EIO stands in when the
            // library sets none.
            errno = 0;
            std::size_t got = Fetch(out + done, piece);
            // Checked before the count, because a device error also gives a short read and would
            // otherwise be reported as missing data.
            if (StreamFailed()) ThrowSystemError(errno ? errno : EIO);
            // The message names the whole size asked for, not the piece that fell short.
            if (got != piece) ThrowNotEnoughData(size);
            done += piece;
        }
    });
}

void CUnFile::RequireData(std::size_t size) const {
    // Checks without moving the position, so a caller can test a size before allocating for it.
    // The error carries the name ReadRawData, as if the read itself had failed.
    if (size > GetRemaining()) UnWrapped("CUnFile::ReadRawData", [&] { ThrowNotEnoughData(size); });
}

byte_t CUnFile::ReadByte() {
    return UnWrapped("CUnFile::ReadByte", [&] {
        byte_t b;
        ReadRawData(&b, 1);
        return b;
    });
}

std::uint16_t CUnFile::ReadWord() {
    return UnWrapped("CUnFile::ReadWord", [&] {
        byte_t b[2];
        ReadRawData(b, 2);
        return LeToHost16(b);
    });
}

dword_t CUnFile::ReadDword() {
    return UnWrapped("CUnFile::ReadDword", [&] {
        byte_t b[4];
        ReadRawData(b, 4);
        return LeToHost32(b);
    });
}

float CUnFile::ReadFloat() {
    return UnWrapped("CUnFile::ReadFloat", [&] {
        byte_t b[4];
        ReadRawData(b, 4);
        return LeToHostFloat(b);
    });
}

// In the first byte 0x80 is the sign, 0x40 says more bytes follow and six bits are value; later
// bytes add seven bits each, lowest first, with 0x80 for more. Bytes C5 02 give 5 + (2 << 6) =
// 133, negated to -133.
std::int32_t CUnFile::ReadIndex() {
    return UnWrapped("CUnFile::ReadIndex", [&] {
        byte_t first = ReadByte();
        std::uint32_t magnitude = first & 0x3F;
        if (first & 0x40) {
            // The shifts are 6, 13, 20 and 27, so an index takes at most five bytes even if the
            // last one still asks for more.
            for (unsigned shift = 6; shift < 32; shift += 7) {
                byte_t b = ReadByte();
                magnitude += static_cast<std::uint32_t>(b & 0x7F) << shift;
                if (!(b & 0x80)) break;
            }
        }
        // Negated as unsigned, where wrapping is defined; a signed negation could overflow.
        if (first & 0x80) magnitude = 0u - magnitude;
        return static_cast<std::int32_t>(magnitude);
    });
}

dword_t CUnFile::ReadArrIdx() {
    return UnWrapped("CUnFile::ReadArrIdx", [&] {
        byte_t first = ReadByte();
        if (first < 0x80) return static_cast<dword_t>(first);
        // The longer forms include the byte already read, so the position steps back before the
        // value is read again at its wider size.
        Seek(static_cast<dword_t>(Tell() - 1));
        dword_t word = ReadWord() & 0x7FFF;
        if (word < 0x4000) return word;
        Seek(static_cast<dword_t>(Tell() - 2));
        return ReadDword() & 0x3FFFFFFFu;
    });
}

std::string CUnFile::ReadText(std::size_t max) {
    return UnWrapped("CUnFile::ReadText", [&] {
        // The text takes the memory of its length, not of the longest text
        // allowed: a package of many short names stays small in memory.
        std::string text;
        if (version_ >= 64) {
            byte_t length = ReadByte();
            if (length > max) throw CError("Invalid data (text size too big)");
            text.resize(length);
            ReadRawData(text.data(), length);
            // The stored length may count a terminator: length 5 for "Core" and its zero is cut to
            // 4. All stored bytes have been consumed by then, so the position is right even if a
            // zero comes early.
            text.resize(std::strlen(text.c_str()));
        } else {
            for (;;) {
                byte_t b = ReadByte();
                if (b == 0) break;
                text.push_back(static_cast<char>(b));
                // Here the limit includes the terminator, so the longest text accepted is max - 1
                // characters; the length-prefixed form above allows a length equal to max.
                if (text.size() == max) throw CError("Invalid data (no text terminator found)");
            }
        }
        text.shrink_to_fit();
        return text;
    });
}

void CUnFile::Seek(dword_t offset) {
    UnWrapped("CUnFile::Seek", [&] {
        if (inMemory_) {
            // The offset is not checked against the size; a position past the end shows up at the
            // next read as missing data.
            memoryPos_ = offset;
            return;
        }
        errno = 0;
        if (std::fseek(stream_.get(), static_cast<long>(offset), SEEK_SET) != 0 || std::ferror(stream_.get()))
            ThrowSystemError(errno ? errno : EIO);
    });
}

std::uint64_t CUnFile::Tell() const {
    if (inMemory_) return memoryPos_;
    long pos = std::ftell(stream_.get());
    return pos < 0 ? 0 : static_cast<std::uint64_t>(pos);
}

std::uint64_t CUnFile::GetRemaining() const {
    std::uint64_t pos = Tell();
    // A position past the end counts as nothing left instead of wrapping.
    return pos < size_ ? size_ - pos : 0;
}

// minBytes is the least an entry takes in the file, entryBytes what it takes in memory. With 100
// bytes left and 8 for both, a count of 1,000,000 reserves only 12 entries. The result is a hint
// for reserve, not a check that the entries are there.
std::size_t CUnFile::ReserveFor(dword_t count, std::size_t minBytes, std::size_t entryBytes) const {
    // Multiplied in 64 bits, since a large count would wrap in 32 and slip under the limit.
    if (static_cast<std::uint64_t>(count) * entryBytes >= kMaxArrayBytes)
        throw CError(fileName_, "Out of memory");
    std::uint64_t fits = GetRemaining() / std::max<std::size_t>(minBytes, 1);
    return static_cast<std::size_t>(std::min<std::uint64_t>(count, fits));
}
