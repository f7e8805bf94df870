// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnFile: one open Unreal package, read-only.
//
// Opens a package from a path (or from bytes in memory), checks and reads
// its header, and gives the rest of the reader its primitive reads:
// little-endian values, compact indices, property array indices, texts and
// absolute positioning. Every failure is a CError whose message lists the
// operations it passed through, outermost first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Error.h"
#include "foundation/FileHandle.h"

using byte_t = std::uint8_t;
using dword_t = std::uint32_t;
using dword_tl = std::vector<dword_t>;

// Runs body; a CError escaping it is replaced by one that names `where`
// in front of the caught message.
template <class F>
decltype(auto) UnWrapped(const char* where, F&& body) {
    try {
        return body();
    } catch (const CError& e) {
        throw CError::Wrap(where, e);
    }
}

// As UnWrapped; any other failure becomes CError(where, "unknown").
template <class F>
decltype(auto) UnWrappedAll(const char* where, F&& body) {
    try {
        return body();
    } catch (const CError& e) {
        throw CError::Wrap(where, e);
    } catch (...) {
        throw CError(where, "unknown");
    }
}

// A package read through a function: size bytes, read(offset, data, n)
// gives up to n bytes from offset (fewer only at the end) or throws a
// CError that names the file.
struct SUnSource {
    std::uint64_t size = 0;
    std::function<std::size_t(std::uint64_t offset, byte_t* data, std::size_t size)> read;
};

class CUnFile {
public:
    static constexpr dword_t kSignature = 0x9E2A83C1u;
    static constexpr std::size_t kPieceSize = 8192;

    // Package flag bits.
    static constexpr dword_t kAllowDownload = 0x0001;
    static constexpr dword_t kClientOptional = 0x0002;
    static constexpr dword_t kServerSideOnly = 0x0004;
    static constexpr dword_t kBrokenLinks = 0x0008;
    static constexpr dword_t kUnsecure = 0x0010;
    static constexpr dword_t kNeed = 0x8000;

    // Opens the file at path and reads the header.
    explicit CUnFile(const std::string& path);
    // Reads the package from a copy of data; name stands for the path in
    // messages. Behaves exactly like a file of those bytes.
    CUnFile(const std::string& name, std::span<const byte_t> data);
    // Reads the package through source; name stands for the path in messages.
    CUnFile(const std::string& name, SUnSource source);
    ~CUnFile();
    CUnFile(const CUnFile&) = delete;
    CUnFile& operator=(const CUnFile&) = delete;

    const std::string& GetFileName() const { return fileName_; }
    dword_t GetSignature() const { return signature_; }
    std::uint16_t GetVersion() const { return version_; }
    std::uint16_t GetLicenseeMode() const { return licenseeMode_; }
    dword_t GetPackageFlags() const { return packageFlags_; }
    dword_t GetNameCount() const { return nameCount_; }
    dword_t GetNameOffset() const { return nameOffset_; }
    dword_t GetExportCount() const { return exportCount_; }
    dword_t GetExportOffset() const { return exportOffset_; }
    dword_t GetImportCount() const { return importCount_; }
    dword_t GetImportOffset() const { return importOffset_; }
    dword_t GetHeritageCount() const { return heritageCount_; }
    dword_t GetHeritageOffset() const { return heritageOffset_; }
    const std::string& GetGuid() const { return guid_; }
    dword_t GetGenerationCount() const { return static_cast<dword_t>(generationExportCounts_.size()); }
    const dword_tl& GetGenerationExportCounts() const { return generationExportCounts_; }
    const dword_tl& GetGenerationNameCounts() const { return generationNameCounts_; }

    bool IsAllowDownload() const { return packageFlags_ & kAllowDownload; }
    bool IsClientOptional() const { return packageFlags_ & kClientOptional; }
    bool IsServerSideOnly() const { return packageFlags_ & kServerSideOnly; }
    bool IsBrokenLinks() const { return packageFlags_ & kBrokenLinks; }
    bool IsUnsecure() const { return packageFlags_ & kUnsecure; }
    bool IsNeed() const { return packageFlags_ & kNeed; }

    // Reads exactly size bytes (zeroing the buffer first) in pieces of at
    // most 8192 bytes.
    void ReadRawData(void* buffer, std::size_t size);
    byte_t ReadByte();
    std::uint16_t ReadWord();
    dword_t ReadDword();
    float ReadFloat();
    // Compact index: 1 to 5 bytes, sign in bit 7 of the first byte.
    std::int32_t ReadIndex();
    // Array index of a property tag: 1, 2 or 4 bytes.
    dword_t ReadArrIdx();
    // One stored text of at most max bytes (from version 64 a length byte
    // counting the terminating zero; before, zero-terminated). The result
    // ends at the text's first zero byte.
    std::string ReadText(std::size_t max);
    // Absolute positioning; past the end is allowed (the next read fails).
    void Seek(dword_t offset);
    std::uint64_t Tell() const;

    // Size of the package in bytes and how many remain after the position.
    std::uint64_t GetSize() const { return size_; }
    std::uint64_t GetRemaining() const;

    // For a table or array of count entries, each taking at least minBytes
    // of the file and entryBytes of memory: how many entries may be
    // reserved up front: no more than the remaining bytes can hold, so that
    // the memory stays in proportion to the file. A count
    // that could never be held in memory fails with "Out of memory";
    // otherwise reading stops with the reader's own error where the data
    // runs out.
    std::size_t ReserveFor(dword_t count, std::size_t minBytes, std::size_t entryBytes) const;
    // Fails exactly as ReadRawData of size bytes would when fewer remain.
    void RequireData(std::size_t size) const;

private:
    void Open();
    void Setup();
    // Reads up to n bytes; returns how many were read.
    std::size_t Fetch(byte_t* dst, std::size_t n);
    bool StreamFailed() const;
    [[noreturn]] void ThrowSystemError(int error) const;
    [[noreturn]] void ThrowNotEnoughData(std::size_t wanted) const;

    std::string fileName_;
    CFileHandle stream_;
    std::vector<byte_t> memory_;  // the bytes of a memory-backed package
    SUnSource source_;            // of a package read through a function
    bool inMemory_ = false;       // memory_ or source_ holds the package
    std::uint64_t memoryPos_ = 0;
    std::uint64_t size_ = 0;

    dword_t signature_ = 0;
    std::uint16_t version_ = 0;
    std::uint16_t licenseeMode_ = 0;
    dword_t packageFlags_ = 0;
    dword_t nameCount_ = 0, nameOffset_ = 0;
    dword_t exportCount_ = 0, exportOffset_ = 0;
    dword_t importCount_ = 0, importOffset_ = 0;
    dword_t heritageCount_ = 0, heritageOffset_ = 0;
    std::string guid_;
    dword_tl generationExportCounts_;
    dword_tl generationNameCounts_;
};

// The package version a file starting with these bytes states (the low
// word after the signature); nothing when they do not start a package.
// Reads no further: what a quick look at a file's head tells.
std::optional<std::uint16_t> UnPackageVersion(std::span<const byte_t> head);

// Reads a table of count entries at offset, each constructed from the file.
// The entries reserved up front never exceed what the remaining bytes can
// hold (Entry::kMinStoredSize each); an impossible count ends in the
// reader's own error where the data runs out, or "Out of memory" when it
// could never be held.
template <class Entry>
std::vector<Entry> UnReadTable(CUnFile& file, dword_t count, dword_t offset) {
    file.ReserveFor(count, 1, sizeof(Entry));
    file.Seek(offset);
    std::vector<Entry> entries;
    entries.reserve(file.ReserveFor(count, Entry::kMinStoredSize, sizeof(Entry)));
    for (dword_t i = 0; i < count; ++i) entries.emplace_back(file);
    return entries;
}
