// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnProperty: one tagged property of an object's data.
//
// An object's data starts with a list of tagged properties ended by one
// named "None". Each property is read by its type; its value is kept as
// bytes that the caller reads back with the typed fetches, in the order in
// which they were stored. Array elements (type 9) are not part of the
// property: the file is left at the first element.
#pragma once

#include <cstdint>
#include <vector>

#include "unreal/UnExportTable.h"
#include "unreal/UnFile.h"
#include "unreal/UnImportTable.h"
#include "unreal/UnNameTable.h"

class CUnProperty {
public:
    // Property types.
    enum : byte_t {
        kByte = 1,
        kInt = 2,
        kBool = 3,
        kFloat = 4,
        kObject = 5,
        kName = 6,
        kString = 7,
        kClass = 8,
        kArray = 9,
        kStruct = 10,
        kVector = 11,
        kRotator = 12,
        kStr = 13,
        kMap = 14,
        kFixedArray = 15,
    };

    CUnProperty() = default;
    // Reads one property at the file's position and leaves the file after
    // the bytes it read. Only the file and the name table are consulted.
    CUnProperty(CUnFile& file, const CUnNameTable& names, const CUnImportTable& imports,
                const CUnExportTable& exports);
    // A copy has the same tag and value bytes; its cursor starts at 0 and
    // its struct name index is 0.
    CUnProperty(const CUnProperty& other);
    CUnProperty& operator=(const CUnProperty& other);
    CUnProperty(CUnProperty&&) noexcept = default;
    CUnProperty& operator=(CUnProperty&&) noexcept = default;

    std::int32_t GetNameIndex() const { return nameIndex_; }
    std::int32_t GetStructNameIndex() const { return structNameIndex_; }
    byte_t GetType() const { return type_; }
    dword_t GetSize() const { return size_; }
    byte_t GetArrayFlag() const { return arrayFlag_; }
    byte_t GetArrayIndex() const { return arrayIndex_; }
    // The value bytes; nullptr when there is no value.
    const byte_t* GetData() const { return data_.empty() ? nullptr : data_.data(); }
    dword_t GetLength() const { return static_cast<dword_t>(data_.size()); }
    // Whether the property is the list's end ("none" in any case).
    bool IsNone(const CUnNameTable& names) const;

    // Typed little-endian fetches from the cursor; when too few bytes
    // remain the cursor moves to the end and the fetch gives 0.
    byte_t FetchByte();
    std::uint16_t FetchWord();
    dword_t FetchDword();
    float FetchFloat();
    void Rewind() { cursor_ = 0; }

    // Value building: each appends a piece to the value.
    // From the file; a negative length stores the length itself instead.
    void Store(CUnFile& file, std::int32_t length);
    void Store(bool value);
    void Store(byte_t value);
    void Store(dword_t value);
    void Store(float value);
    // Grows the value by n bytes; returns the offset of the new space.
    std::size_t AddSpace(std::size_t n);

private:
    void ReadValue(CUnFile& file, const CUnNameTable& names);
    void ReadArrayIndexIfAny(CUnFile& file);
    // Reads the array index if any, then stores the value that read returns.
    template <class Read>
    void SetScalarProperty(const char* where, CUnFile& file, Read read);
    void SetByteProperty(CUnFile& file);
    void SetIntProperty(CUnFile& file);
    void SetBoolProperty();
    void SetFloatProperty(CUnFile& file);
    void SetObjectProperty(CUnFile& file);
    void SetStringProperty(CUnFile& file);
    void SetStrProperty(CUnFile& file);
    void SetArrayProperty(CUnFile& file);
    void SetStructProperty(CUnFile& file, const CUnNameTable& names);
    [[noreturn]] void FailUnsupported(CUnFile& file, const CUnNameTable& names);
    void StoreBytes(const byte_t* bytes, std::size_t n);
    bool Fetch(byte_t* out, std::size_t n);

    std::int32_t nameIndex_ = 0;
    std::int32_t structNameIndex_ = 0;
    byte_t type_ = 0;
    dword_t size_ = 0;
    byte_t arrayFlag_ = 0;
    byte_t arrayIndex_ = 0;
    std::vector<byte_t> data_;
    std::size_t cursor_ = 0;
};
using CUnProperty_l = std::vector<CUnProperty>;
