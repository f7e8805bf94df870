// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// PackageBuilder: writes small synthetic Unreal packages for tests.
//
// The builder only produces bytes; it does not use the package reader.
// Versions below 64 store texts zero-terminated, 64 and above with a length
// byte; versions below 68 carry a heritage table (holding the GUID), 68 and
// above the GUID in the header and a generation table.
//
// Layout of a built package: header, names, imports, object data in export
// order, export table, and (below 68) the heritage table.
//
//   PackageBuilder b(69);
//   int32_t engine = b.ImportPackage("Engine");
//   int32_t texClass = b.ImportClass("Texture", engine);
//   PropertyList props(b);
//   props.Int("USize", 16).Byte("Format", 0);
//   b.Export(ExportSpec::Of(texClass, "Wall", props.End()));
//   std::string bytes = b.Build();
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace testsupport {

// Primitive encodings, little-endian.
std::string Le16(std::uint16_t value);
std::string Le32(std::uint32_t value);
std::string LeFloat(float value);
// Compact index: sign in bit 7 of the first byte, bit 6 says more follow,
// 6 bits in the first byte and 7 in each further one.
std::string CompactIndex(std::int32_t value);
// Array index of a property tag as the games write it: 1 byte below 0x80;
// below 0x4000 two bytes, 0x80 | high byte then low byte; else four bytes,
// 0xC0 | the top byte first.
std::string ArrayIndex(std::uint32_t value);
// A stored text as names use it: from version 64 a length byte (counting the
// terminating zero) and the text with its zero; below 64 the text and a zero.
std::string PackageText(std::uint16_t version, std::string_view text);

// Type numbers of tagged properties.
enum PropertyType : std::uint8_t {
    kPropByte = 1,
    kPropInt = 2,
    kPropBool = 3,
    kPropFloat = 4,
    kPropObject = 5,
    kPropName = 6,
    kPropString = 7,
    kPropClass = 8,
    kPropArray = 9,
    kPropStruct = 10,
    kPropVector = 11,
    kPropRotator = 12,
    kPropStr = 13,
    kPropMap = 14,
    kPropFixedArray = 15,
};

// One tagged property, written as: name index, info byte, size bytes (by
// the size code), struct name (type 10), array index, value.
struct PropertyTag {
    std::int32_t name = 0;               // name index
    std::uint8_t type = 0;
    std::string value;                   // the value bytes as stored
    bool boolValue = false;              // type 3: carried in bit 7 of the info byte
    std::optional<std::uint32_t> arrayIndex;  // sets bit 7 and writes the index
    std::int32_t structName = 0;         // type 10 only
    // The size announced in the tag; by default the value's length. The size
    // code is 0..4 for 1, 2, 4, 12, 16 and else 5, 6 or 7 by magnitude.
    std::optional<std::uint32_t> size;
    // Forces a size code (0..7) regardless of the size.
    std::optional<std::uint8_t> sizeCode;
};
std::string EncodeProperty(const PropertyTag& tag);

class PackageBuilder;

// Builds an object's property list against a builder's name table (names
// are added as needed). End() appends the "None" tag and returns the bytes.
class PropertyList {
public:
    explicit PropertyList(PackageBuilder& builder) : builder_(builder) {}
    PropertyList& Byte(std::string_view name, std::uint8_t value, std::optional<std::uint32_t> arrayIndex = {});
    PropertyList& Int(std::string_view name, std::int32_t value, std::optional<std::uint32_t> arrayIndex = {});
    PropertyList& Bool(std::string_view name, bool value);
    PropertyList& Float(std::string_view name, float value, std::optional<std::uint32_t> arrayIndex = {});
    PropertyList& Object(std::string_view name, std::int32_t reference, std::optional<std::uint32_t> arrayIndex = {});
    PropertyList& NameRef(std::string_view name, std::string_view value);        // type 6
    PropertyList& String(std::string_view name, std::string_view text);         // type 7, zero-terminated
    PropertyList& Str(std::string_view name, std::string_view text);            // type 13, length-prefixed
    PropertyList& Array(std::string_view name, std::int32_t count, std::string_view elements = {});  // type 9
    PropertyList& Struct(std::string_view name, std::string_view structName, std::string_view value,
                         std::optional<std::uint32_t> arrayIndex = {});
    PropertyList& Vector(std::string_view name, float x, float y, float z);
    PropertyList& Color(std::string_view name, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);
    PropertyList& Raw(const PropertyTag& tag);      // a tag as given
    PropertyList& Bytes(std::string_view bytes);    // anything, unencoded
    std::string End();                              // appends "None"
    std::string Data() const { return bytes_; }     // without "None"

private:
    PackageBuilder& builder_;
    std::string bytes_;
};

struct ExportSpec {
    std::int32_t classRef = 0;    // object reference of the class (imports are negative)
    std::int32_t superRef = 0;
    std::int32_t packageRef = 0;
    std::string name;
    std::uint32_t flags = 0;
    std::string data;             // the object's data
    // When set, called during Build with the data's absolute file offset
    // and replacing `data` (for objects that store file positions).
    std::function<std::string(std::uint32_t offset)> dataAt;
    // When set, written as the serial size instead of the data's length
    // (0 omits the serial offset; the data is still laid out).
    std::optional<std::int32_t> serialSize;
    // When set, called once every export's data is laid out and written as
    // the serial offset (for objects that overlap others' data).
    std::function<std::int32_t()> serialOffsetAt;

    // ExportSpec::Of(texture, "Wall", data).Package(group).Flags(0x70004)
    static ExportSpec Of(std::int32_t classRef, std::string_view name, std::string data = {}) {
        ExportSpec spec;
        spec.classRef = classRef;
        spec.name = std::string(name);
        spec.data = std::move(data);
        return spec;
    }
    ExportSpec& Super(std::int32_t reference) { superRef = reference; return *this; }
    ExportSpec& Package(std::int32_t reference) { packageRef = reference; return *this; }
    ExportSpec& Flags(std::uint32_t value) { flags = value; return *this; }
    ExportSpec& SerialSize(std::int32_t value) { serialSize = value; return *this; }
};

// Header values that Build writes instead of the computed ones.
struct HeaderOverrides {
    std::optional<std::uint32_t> signature;
    std::optional<std::uint32_t> nameCount, nameOffset;
    std::optional<std::uint32_t> exportCount, exportOffset;
    std::optional<std::uint32_t> importCount, importOffset;
    std::optional<std::uint32_t> heritageCount, heritageOffset;
    std::optional<std::uint32_t> generationCount;  // written; the entries written stay as given
};

// Where Build put things (absolute offsets).
struct PackageLayout {
    std::uint32_t nameOffset = 0, importOffset = 0, exportOffset = 0, heritageOffset = 0;
    std::vector<std::uint32_t> dataOffsets;  // per export
    std::uint32_t size = 0;
};

class PackageBuilder {
public:
    explicit PackageBuilder(std::uint16_t version = 69, std::uint16_t licensee = 0);

    std::uint16_t Version() const { return version_; }
    PackageBuilder& SetPackageFlags(std::uint32_t flags);
    PackageBuilder& SetGuid(const std::array<std::uint8_t, 16>& guid);
    // Generations (versions 68+); by default one: (export count, name count).
    PackageBuilder& SetGenerations(std::vector<std::pair<std::uint32_t, std::uint32_t>> generations);
    HeaderOverrides& Overrides() { return overrides_; }

    // The index of a name, appended when no name is exactly equal.
    std::int32_t Name(std::string_view text);
    // Appends a name even if an equal one exists; returns its index.
    std::int32_t AddName(std::string_view text, std::uint32_t flags = 0);
    // Name entries as raw bytes (text and flags exactly as given).
    std::int32_t AddRawName(std::string bytes);
    std::int32_t NameCount() const { return static_cast<std::int32_t>(names_.size()); }

    // Imports; each returns the object reference of the import (-index-1).
    std::int32_t Import(std::string_view classPackage, std::string_view className, std::int32_t packageRef,
                        std::string_view objectName);
    std::int32_t ImportPackage(std::string_view name, std::int32_t packageRef = 0);  // Core.Package
    std::int32_t ImportClass(std::string_view name, std::int32_t packageRef);          // Core.Class

    // Exports; returns the object reference of the export (index+1).
    std::int32_t Export(ExportSpec spec);

    std::string Build();
    void WriteTo(const std::filesystem::path& path);
    const PackageLayout& Layout() const { return layout_; }  // of the last Build

private:
    std::uint16_t version_;
    std::uint16_t licensee_;
    std::uint32_t packageFlags_ = 0;
    std::array<std::uint8_t, 16> guid_{};
    std::optional<std::vector<std::pair<std::uint32_t, std::uint32_t>>> generations_;
    HeaderOverrides overrides_;
    std::vector<std::string> names_;       // encoded entries
    std::unordered_map<std::string, std::int32_t> nameIndex_;  // for Name(): text -> first index
    std::vector<std::string> imports_;     // encoded entries
    std::vector<ExportSpec> exports_;
    PackageLayout layout_;
};

}  // namespace testsupport
