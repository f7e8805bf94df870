// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/ZipRecords.h"

#include <cstring>

#include "foundation/Error.h"

// Turns ZIP header values into bytes appended, low byte first, to a growing buffer. A record's
// Write calls the Write of its fields in turn, so the order of those calls is the file layout;
// word and double word fields end in the two Put functions. Nothing is derived on the way:
// lengths, sizes and offsets must be set beforehand and go out as they stand.
void ZipPut16(ZipBytes& out, std::uint16_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void ZipPut32(ZipBytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void CZipHeaderSignature::SetKind(int kind) {
    // kind_ indexes the signature table in Write, so this check keeps that lookup within its five
    // rows.
    if (kind < 0 || kind > 4) throw CError("Internal program error");
    kind_ = kind;
}

void CZipHeaderSignature::Write(ZipBytes& out) const {
    static const unsigned char kKinds[5][4] = {
        {'P', 'K', 3, 4}, {'P', 'K', 1, 2}, {'P', 'K', 5, 5}, {'P', 'K', 5, 6}, {0, 0, 0, 0}};
    out.insert(out.end(), kKinds[kind_], kKinds[kind_] + 4);
}

void CZipVersion::Write(ZipBytes& out) const {
    // Version 2.0 becomes 2 * 10 + 0 = 20, or 0x14.
    out.push_back(static_cast<unsigned char>(major * 10 + minor));
    out.push_back(host);
}

void CZipHeaderBitFlag::SetOption(int value) {
    option_ = static_cast<unsigned char>(value);
    optionBit1_ = value & 1;
    optionBit2_ = (value >> 1) & 1;
}

// Option 1 with a data descriptor and UTF-8 names gives 2 | 8 | 0x800 = 0x80A.
std::uint16_t CZipHeaderBitFlag::GetValue() const {
    return static_cast<std::uint16_t>((encrypted_ ? 1 : 0) | (optionBit1_ ? 2 : 0) | (optionBit2_ ? 4 : 0) |
                                      (dataDescriptor_ ? 8 : 0) | (enhancedDeflating_ ? 16 : 0) |
                                      (patchedData_ ? 32 : 0) | (utf8_ ? 0x800 : 0));
}

namespace {
// Local time clamped to the years a DOS date can hold (1980..2107).
std::tm DosLocalTime(std::time_t time) {
    std::tm tm{};
    // A failed conversion leaves year 0, which the next check turns into 1 January 1980, 00:00.
    if (!localtime_r(&time, &tm)) tm = std::tm{};
    if (tm.tm_year < 80) tm = std::tm{0, 0, 0, 1, 0, 80, 0, 0, 0, 0, nullptr};
    if (tm.tm_year > 207) tm = std::tm{58, 59, 23, 31, 11, 207, 0, 0, 0, 0, nullptr};
    return tm;
}
}  // namespace

// Seconds are kept in steps of two: 13:45:30 gives 15 + 45 * 32 + 13 * 2048 = 28079.
std::uint16_t CZipDateTime::GetDosTime() const {
    const std::tm tm = DosLocalTime(time_);
    return static_cast<std::uint16_t>(tm.tm_sec / 2 + tm.tm_min * 32 + tm.tm_hour * 2048);
}

// Years count from 1980: 15 March 2024 gives 15 + 3 * 32 + 44 * 512 = 22639.
std::uint16_t CZipDateTime::GetDosDate() const {
    const std::tm tm = DosLocalTime(time_);
    return static_cast<std::uint16_t>(tm.tm_mday + (tm.tm_mon + 1) * 32 + (tm.tm_year - 80) * 512);
}

void CZipDateTime::Write(ZipBytes& out) const {
    ZipPut16(out, GetDosTime());
    ZipPut16(out, GetDosDate());
}

void CZipDataField::Set(const void* data, std::size_t length) {
    const auto* p = static_cast<const unsigned char*>(data);
    // A null pointer gives an empty field, whatever the length.
    bytes_.assign(p, p + (p ? length : 0));
}

bool CZipDataField::Equals(std::string_view text) const {
    return bytes_.size() == text.size() && (text.empty() || std::memcmp(bytes_.data(), text.data(), text.size()) == 0);
}

// The fields ahead of the name take 30 bytes, the constant in GetSize, so both must change
// together.
void CZipLocalFileHeader::Write(ZipBytes& out) const {
    signature.Write(out);
    versionNeeded.Write(out);
    bitFlag.Write(out);
    method.Write(out);
    dateTime.Write(out);
    crc32.Write(out);
    compressedSize.Write(out);
    uncompressedSize.Write(out);
    nameLength.Write(out);
    extraFieldLength.Write(out);
    name.Write(out);
    extraField.Write(out);
}

// The fixed part is 46 bytes here, again matched by GetSize.
void CZipFileHeader::Write(ZipBytes& out) const {
    signature.Write(out);
    versionMadeBy.Write(out);
    versionNeeded.Write(out);
    bitFlag.Write(out);
    method.Write(out);
    dateTime.Write(out);
    crc32.Write(out);
    compressedSize.Write(out);
    uncompressedSize.Write(out);
    nameLength.Write(out);
    extraFieldLength.Write(out);
    fileCommentLength.Write(out);
    diskNumberStart.Write(out);
    internalAttr.Write(out);
    externalAttr.Write(out);
    localHeaderOffset.Write(out);
    name.Write(out);
    extraField.Write(out);
    fileComment.Write(out);
}

// Twelve bytes in all, with no signature ahead of them.
void CZipDataDescriptor::Write(ZipBytes& out) const {
    crc32.Write(out);
    compressedSize.Write(out);
    uncompressedSize.Write(out);
}

void CZipDigitalSignature::Write(ZipBytes& out) const {
    // dataSize decides this, not the length of data.
    if (dataSize.Get() == 0) return;
    signature.Write(out);
    dataSize.Write(out);
    data.Write(out);
}

// The fixed part is 22 bytes, as GetSize counts it.
void CZipEOCD::Write(ZipBytes& out) const {
    signature.Write(out);
    thisDisk.Write(out);
    centralDirDisk.Write(out);
    entriesThisDisk.Write(out);
    totalEntries.Write(out);
    centralDirSize.Write(out);
    centralDirOffset.Write(out);
    commentLength.Write(out);
    comment.Write(out);
}
