// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnProperty.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/Text.h"

namespace {

// The most a value may grow to; beyond it the space cannot be held.
constexpr std::size_t kMaxValueBytes = 0x7FFFFFFF;

// Runs body; any failure becomes a CError of where, the optional detail,
// and the caught message ("unknown" for a failure that is not a CError).
template <class F>
decltype(auto) Guarded(const char* where, const char* detail, F&& body) {
    auto fail = [&](const char* message) {
        return detail ? CError(where, detail, message) : CError(where, message);
    };
    try {
        return body();
    } catch (const CError& e) {
        throw fail(e.GetMessage());
    } catch (...) {
        throw fail("unknown");
    }
}

}  // namespace

CUnProperty::CUnProperty(CUnFile& file, const CUnNameTable& names, const CUnImportTable& /*imports*/,
                         const CUnExportTable& /*exports*/) {
    auto fail = [&](const char* message) {
        std::string name(names.GetName(static_cast<dword_t>(nameIndex_)));
        *this = CUnProperty();
        return CError("CUnProperty::CUnProperty", name.c_str(), message);
    };
    try {
        nameIndex_ = file.ReadIndex();
        if (IsNone(names)) return;
        byte_t info = file.ReadByte();
        arrayFlag_ = info >> 7;
        type_ = info & 0x0F;
        switch ((info >> 4) & 0x07) {
            case 0: size_ = 1; break;
            case 1: size_ = 2; break;
            case 2: size_ = 4; break;
            case 3: size_ = 12; break;
            case 4: size_ = 16; break;
            case 5: size_ = file.ReadByte(); break;
            case 6: size_ = file.ReadWord(); break;
            default: size_ = file.ReadDword(); break;
        }
        ReadValue(file, names);
    } catch (const CError& e) {
        throw fail(e.GetMessage());
    } catch (...) {
        throw fail("unknown");
    }
}

CUnProperty::CUnProperty(const CUnProperty& other)
    : nameIndex_(other.nameIndex_),
      type_(other.type_),
      size_(other.size_),
      arrayFlag_(other.arrayFlag_),
      arrayIndex_(other.arrayIndex_) {
    try {
        data_ = other.data_;
    } catch (const std::bad_alloc&) {
        throw CError("Out of memory");
    }
}

CUnProperty& CUnProperty::operator=(const CUnProperty& other) {
    if (this != &other) {
        CUnProperty copy(other);
        *this = std::move(copy);
    }
    return *this;
}

bool CUnProperty::IsNone(const CUnNameTable& names) const {
    return names.GetLowerName(static_cast<dword_t>(nameIndex_)) == "none";
}

void CUnProperty::ReadValue(CUnFile& file, const CUnNameTable& names) {
    switch (type_) {
        case 0: break;
        case kByte: SetByteProperty(file); break;
        case kInt: SetIntProperty(file); break;
        case kBool: SetBoolProperty(); break;
        case kFloat: SetFloatProperty(file); break;
        case kObject:
        case kName: SetObjectProperty(file); break;
        case kString: SetStringProperty(file); break;
        case kArray: SetArrayProperty(file); break;
        case kStruct: SetStructProperty(file, names); break;
        case kStr: SetStrProperty(file); break;
        default: FailUnsupported(file, names);
    }
}

void CUnProperty::ReadArrayIndexIfAny(CUnFile& file) {
    if (arrayFlag_) arrayIndex_ = static_cast<byte_t>(file.ReadArrIdx() & 0xFF);
}

template <class Read>
void CUnProperty::SetScalarProperty(const char* where, CUnFile& file, Read read) {
    Guarded(where, nullptr, [&] {
        ReadArrayIndexIfAny(file);
        Store(read());
    });
}

void CUnProperty::SetByteProperty(CUnFile& file) {
    SetScalarProperty("CUnProperty::SetByteProperty", file, [&] { return file.ReadByte(); });
}

void CUnProperty::SetIntProperty(CUnFile& file) {
    SetScalarProperty("CUnProperty::SetIntProperty", file, [&] { return file.ReadDword(); });
}

void CUnProperty::SetBoolProperty() {
    Guarded("CUnProperty::SetBoolProperty", nullptr, [&] {
        Store(arrayFlag_ != 0);
        arrayFlag_ = 0;
    });
}

void CUnProperty::SetFloatProperty(CUnFile& file) {
    SetScalarProperty("CUnProperty::SetFloatProperty", file, [&] { return file.ReadFloat(); });
}

void CUnProperty::SetObjectProperty(CUnFile& file) {
    SetScalarProperty("CUnProperty::SetObjectProperty", file,
                      [&] { return static_cast<dword_t>(file.ReadIndex()); });
}

void CUnProperty::SetStringProperty(CUnFile& file) {
    Guarded("CUnProperty::SetStringProperty", arrayFlag_ ? "Array" : "Plain", [&] {
        ReadArrayIndexIfAny(file);
        std::uint64_t start = file.Tell();
        std::uint64_t length = 0;
        do ++length;
        while (file.ReadByte() != 0);
        file.Seek(static_cast<dword_t>(start));
        Store(file, static_cast<std::int32_t>(length));
    });
}

void CUnProperty::SetStrProperty(CUnFile& file) {
    Guarded("CUnProperty::SetStringProperty", arrayFlag_ ? "Array" : "Plain", [&] {
        ReadArrayIndexIfAny(file);
        Store(file, file.ReadIndex());
    });
}

void CUnProperty::SetArrayProperty(CUnFile& file) {
    Guarded("CUnProperty::SetArrayProperty", nullptr, [&] { Store(static_cast<dword_t>(file.ReadIndex())); });
}

void CUnProperty::SetStructProperty(CUnFile& file, const CUnNameTable& names) {
    Guarded("CUnProperty::SetStructProperty", nullptr, [&] {
        structNameIndex_ = file.ReadIndex();
        ReadArrayIndexIfAny(file);
        // A struct is known by the first name of its text; looking the text
        // up only when the lower-case name already matches keeps this cheap.
        const dword_t index = static_cast<dword_t>(structNameIndex_);
        const std::string_view lower = names.GetLowerName(index);
        auto is = [&](const char* text) { return lower == text && names.FindName(text) == index; };
        if (is("color")) {
            Store(file, 4);
        } else if (is("vector")) {
            for (int i = 0; i < 3; ++i) Store(file.ReadFloat());
        } else if (is("rotator")) {
            for (int i = 0; i < 3; ++i) Store(file.ReadDword());
        } else if (is("scale")) {
            for (int i = 0; i < 3; ++i) Store(file.ReadFloat());
            Store(file.ReadDword());
            Store(file.ReadByte());
        } else if (is("pointregion")) {
            Store(static_cast<dword_t>(file.ReadIndex()));
            Store(file.ReadDword());
            Store(file.ReadByte());
        } else {
            throw CError("Unsupported property structure", std::string(names.GetName(index)));
        }
    });
}

void CUnProperty::FailUnsupported(CUnFile& file, const CUnNameTable& names) {
    std::string text = std::string(names.GetName(static_cast<dword_t>(nameIndex_))) + " [" + std::to_string(nameIndex_) +
                       "] type " + std::to_string(type_) + "\nFollowing 16 bytes:";
    for (int i = 0; i < 16; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%x ", file.ReadByte());
        text += hex;
    }
    text += "\n";
    throw CError("Unsupported property", text.c_str());
}

// ---------------------------------------------------------------------------

std::size_t CUnProperty::AddSpace(std::size_t n) {
    std::string len = "len=" + std::to_string(n);
    return Guarded("CUnProperty::AddSpace", len.c_str(), [&] {
        std::size_t at = data_.size();
        if (n > kMaxValueBytes - at) throw CError("Out of memory");
        try {
            data_.resize(at + n);
        } catch (const std::bad_alloc&) {
            throw CError("Out of memory");
        }
        return at;
    });
}

void CUnProperty::StoreBytes(const byte_t* bytes, std::size_t n) {
    std::size_t at = AddSpace(n);
    std::memcpy(data_.data() + at, bytes, n);
}

void CUnProperty::Store(CUnFile& file, std::int32_t length) {
    Guarded("CUnProperty::Store(CunFile, aLen)", nullptr, [&] {
        if (length < 0) {
            byte_t b[4];
            HostToLe32(b, static_cast<dword_t>(length));
            StoreBytes(b, 4);
            return;
        }
        // A value cannot be longer than what is left of the file.
        file.RequireData(static_cast<std::size_t>(length));
        std::size_t at = AddSpace(static_cast<std::size_t>(length));
        file.ReadRawData(data_.data() + at, static_cast<std::size_t>(length));
    });
}

void CUnProperty::Store(bool value) {
    Guarded("CUnProperty::Store(bool)", nullptr, [&] {
        byte_t b = value ? 1 : 0;
        StoreBytes(&b, 1);
    });
}

void CUnProperty::Store(byte_t value) {
    Guarded("CUnProperty::Store(byte_t)", nullptr, [&] { StoreBytes(&value, 1); });
}

void CUnProperty::Store(dword_t value) {
    Guarded("CUnProperty::Store(dword_t)", nullptr, [&] {
        byte_t b[4];
        HostToLe32(b, value);
        StoreBytes(b, 4);
    });
}

void CUnProperty::Store(float value) {
    Guarded("CUnProperty::Store(float)", nullptr, [&] {
        dword_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        byte_t b[4];
        HostToLe32(b, bits);
        StoreBytes(b, 4);
    });
}

// ---------------------------------------------------------------------------

bool CUnProperty::Fetch(byte_t* out, std::size_t n) {
    if (cursor_ > data_.size() || data_.size() - cursor_ < n) {
        cursor_ = data_.size();
        return false;
    }
    std::memcpy(out, data_.data() + cursor_, n);
    cursor_ += n;
    return true;
}

byte_t CUnProperty::FetchByte() {
    byte_t b = 0;
    return Fetch(&b, 1) ? b : 0;
}

std::uint16_t CUnProperty::FetchWord() {
    byte_t b[2];
    return Fetch(b, 2) ? LeToHost16(b) : 0;
}

dword_t CUnProperty::FetchDword() {
    byte_t b[4];
    return Fetch(b, 4) ? LeToHost32(b) : 0;
}

float CUnProperty::FetchFloat() {
    byte_t b[4];
    return Fetch(b, 4) ? LeToHostFloat(b) : 0.0f;
}
