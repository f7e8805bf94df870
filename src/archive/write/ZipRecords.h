// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The fields and records of a ZIP archive as this library writes them.
//
// Each field holds one value and appends its file form (little-endian) to a
// byte buffer; each record is the sequence of its fields in file order.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "archive/Crc32.h"

using ZipBytes = std::vector<unsigned char>;

void ZipPut16(ZipBytes& out, std::uint16_t value);
void ZipPut32(ZipBytes& out, std::uint32_t value);

// Record kinds: 0 local file header, 1 central file header, 2 digital
// signature, 3 end of central directory, 4 none (four zero bytes).
class CZipHeaderSignature {
public:
    explicit CZipHeaderSignature(int kind = 4) { SetKind(kind); }
    void SetKind(int kind);  // above 4: "Internal program error"
    int GetKind() const { return kind_; }
    void Write(ZipBytes& out) const;

private:
    int kind_ = 4;
};

class CZipWord {
public:
    void Set(std::uint16_t value) { value_ = value; }
    std::uint16_t Get() const { return value_; }
    void Write(ZipBytes& out) const { ZipPut16(out, value_); }

private:
    std::uint16_t value_ = 0;
};

class CZipDword {
public:
    void Set(std::uint32_t value) { value_ = value; }
    std::uint32_t Get() const { return value_; }
    void Write(ZipBytes& out) const { ZipPut32(out, value_); }

private:
    std::uint32_t value_ = 0;
};

class CZipInternalAttr : public CZipWord {};
class CZipExternalAttr : public CZipDword {};

// Version 2.0 on MS-DOS (host 0), written 0x14 0x00.
class CZipVersion {
public:
    void Write(ZipBytes& out) const;

    unsigned char host = 0;
    unsigned char major = 2;
    unsigned char minor = 0;
};

class CZipHeaderBitFlag {
public:
    // Option value v: option bit 1 = bit 0 of v, option bit 2 = bit 1 of v.
    void SetOption(int value);
    void SetDataDescriptor(bool on) { dataDescriptor_ = on; }
    // Bit 11: the name and comment are UTF-8.
    void SetUtf8(bool on) { utf8_ = on; }
    bool HasDataDescriptor() const { return dataDescriptor_ != 0; }
    std::uint16_t GetValue() const;
    void Write(ZipBytes& out) const { ZipPut16(out, GetValue()); }

private:
    unsigned char encrypted_ = 0;
    unsigned char optionBit1_ = 0;
    unsigned char optionBit2_ = 0;
    unsigned char option_ = 0;
    unsigned char dataDescriptor_ = 0;
    unsigned char enhancedDeflating_ = 0;
    unsigned char patchedData_ = 0;
    unsigned char utf8_ = 0;
};

class CZipCompressionMethod {
public:
    void Write(ZipBytes& out) const { ZipPut16(out, method); }
    unsigned char method = 8;
};

// A calendar time written as the DOS time word and date word of local time.
class CZipDateTime {
public:
    CZipDateTime() : time_(std::time(nullptr)) {}
    void Set(std::time_t time) { time_ = time; }
    std::time_t Get() const { return time_; }
    std::uint16_t GetDosTime() const;
    std::uint16_t GetDosDate() const;
    void Write(ZipBytes& out) const;

private:
    std::time_t time_;
};

class CZipCrc32 {
public:
    void Write(ZipBytes& out) const { ZipPut32(out, crc.GetValue()); }
    CCrc32 crc;
};

// A byte field; written as its bytes only.
class CZipDataField {
public:
    void Set(const void* data, std::size_t length);
    void SetText(std::string_view text) { Set(text.data(), text.size()); }
    void Take(ZipBytes&& bytes) { bytes_ = std::move(bytes); }
    std::size_t GetLength() const { return bytes_.size(); }
    const ZipBytes& GetBytes() const { return bytes_; }
    bool Equals(std::string_view text) const;
    void Write(ZipBytes& out) const { out.insert(out.end(), bytes_.begin(), bytes_.end()); }
    void Clear() { bytes_.clear(); }

    CCrc32 crc;

private:
    ZipBytes bytes_;
};

class CZipLocalFileHeader {
public:
    CZipLocalFileHeader() : signature(0) {}
    std::uint64_t GetSize() const { return 30 + name.GetLength() + extraField.GetLength(); }
    void Write(ZipBytes& out) const;

    CZipHeaderSignature signature;
    CZipVersion versionNeeded;
    CZipHeaderBitFlag bitFlag;
    CZipCompressionMethod method;
    CZipDateTime dateTime;
    CZipCrc32 crc32;
    CZipDword compressedSize;
    CZipDword uncompressedSize;
    CZipWord nameLength;
    CZipWord extraFieldLength;
    CZipDataField name;
    CZipDataField extraField;
};

// A central directory entry.
class CZipFileHeader {
public:
    CZipFileHeader() : signature(1) {}
    std::uint64_t GetSize() const {
        return 46 + name.GetLength() + extraField.GetLength() + fileComment.GetLength();
    }
    void Write(ZipBytes& out) const;

    CZipHeaderSignature signature;
    CZipVersion versionMadeBy;
    CZipVersion versionNeeded;
    CZipHeaderBitFlag bitFlag;
    CZipCompressionMethod method;
    CZipDateTime dateTime;
    CZipCrc32 crc32;
    CZipDword compressedSize;
    CZipDword uncompressedSize;
    CZipWord nameLength;
    CZipWord extraFieldLength;
    CZipWord fileCommentLength;
    CZipWord diskNumberStart;
    CZipInternalAttr internalAttr;
    CZipExternalAttr externalAttr;
    CZipDword localHeaderOffset;
    CZipDataField name;
    CZipDataField extraField;
    CZipDataField fileComment;
};
using CZipFileHeader_l = std::vector<CZipFileHeader>;

// Follows an entry's data when the local header's descriptor bit is set.
class CZipDataDescriptor {
public:
    void Write(ZipBytes& out) const;

    CZipCrc32 crc32;
    CZipDword compressedSize;
    CZipDword uncompressedSize;
};

// Written only when it carries data; this library never gives it any.
class CZipDigitalSignature {
public:
    CZipDigitalSignature() : signature(2) {}
    void Write(ZipBytes& out) const;

    CZipHeaderSignature signature;
    CZipWord dataSize;
    CZipDataField data;
};

class CZipEOCD {
public:
    CZipEOCD() : signature(3) {}
    std::uint64_t GetSize() const { return 22 + comment.GetLength(); }
    void Write(ZipBytes& out) const;

    CZipHeaderSignature signature;
    CZipWord thisDisk;
    CZipWord centralDirDisk;
    CZipWord entriesThisDisk;
    CZipWord totalEntries;
    CZipDword centralDirSize;
    CZipDword centralDirOffset;
    CZipWord commentLength;
    CZipDataField comment;
};
