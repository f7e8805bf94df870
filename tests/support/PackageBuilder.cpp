// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "PackageBuilder.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace testsupport {

std::string Le16(std::uint16_t value) {
    return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string Le32(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return out;
}

std::string LeFloat(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return Le32(bits);
}

std::string CompactIndex(std::int32_t value) {
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    std::string out;
    std::uint8_t first = static_cast<std::uint8_t>(magnitude & 0x3F);
    if (value < 0) first |= 0x80;
    magnitude >>= 6;
    if (magnitude) first |= 0x40;
    out += static_cast<char>(first);
    while (magnitude) {
        std::uint8_t b = static_cast<std::uint8_t>(magnitude & 0x7F);
        magnitude >>= 7;
        if (magnitude) b |= 0x80;
        out += static_cast<char>(b);
    }
    return out;
}

std::string ArrayIndex(std::uint32_t value) {
    if (value < 0x80) return std::string(1, static_cast<char>(value));
    if (value < 0x4000) return {static_cast<char>(0x80 | (value >> 8)), static_cast<char>(value & 0xFF)};
    return {static_cast<char>(0xC0 | ((value >> 24) & 0x3F)), static_cast<char>((value >> 16) & 0xFF),
            static_cast<char>((value >> 8) & 0xFF), static_cast<char>(value & 0xFF)};
}

std::string PackageText(std::uint16_t version, std::string_view text) {
    std::string out;
    if (version >= 64) {
        if (text.size() + 1 > 255) throw std::invalid_argument("text too long for a length byte");
        out += static_cast<char>(text.size() + 1);
    }
    out.append(text);
    out += '\0';
    return out;
}

std::string EncodeProperty(const PropertyTag& tag) {
    std::uint32_t size = tag.size.value_or(static_cast<std::uint32_t>(tag.value.size()));
    std::uint8_t code;
    std::string sizeBytes;
    if (tag.sizeCode) {
        code = *tag.sizeCode & 7;
    } else {
        switch (size) {
            case 1: code = 0; break;
            case 2: code = 1; break;
            case 4: code = 2; break;
            case 12: code = 3; break;
            case 16: code = 4; break;
            default: code = size <= 0xFF ? 5 : size <= 0xFFFF ? 6 : 7; break;
        }
    }
    if (code == 5) sizeBytes = std::string(1, static_cast<char>(size));
    if (code == 6) sizeBytes = Le16(static_cast<std::uint16_t>(size));
    if (code == 7) sizeBytes = Le32(size);
    bool flag = tag.type == kPropBool ? tag.boolValue : tag.arrayIndex.has_value();
    std::uint8_t info = static_cast<std::uint8_t>((tag.type & 0x0F) | (code << 4) | (flag ? 0x80 : 0));
    std::string out = CompactIndex(tag.name);
    out += static_cast<char>(info);
    out += sizeBytes;
    if (tag.type == kPropStruct) out += CompactIndex(tag.structName);
    static constexpr std::uint8_t kIndexed[] = {kPropByte,  kPropInt,    kPropFloat,  kPropObject,
                                                kPropName,  kPropString, kPropStruct, kPropStr};
    bool indexed = false;
    for (std::uint8_t t : kIndexed) indexed = indexed || t == tag.type;
    if (tag.arrayIndex && indexed) out += ArrayIndex(*tag.arrayIndex);
    out += tag.value;
    return out;
}

// ---------------------------------------------------------------------------

namespace {

PropertyTag Tag(std::int32_t name, std::uint8_t type, std::string value,
                std::optional<std::uint32_t> arrayIndex = std::nullopt) {
    PropertyTag tag;
    tag.name = name;
    tag.type = type;
    tag.value = std::move(value);
    tag.arrayIndex = arrayIndex;
    return tag;
}

}  // namespace

PropertyList& PropertyList::Raw(const PropertyTag& tag) {
    bytes_ += EncodeProperty(tag);
    return *this;
}

PropertyList& PropertyList::Bytes(std::string_view bytes) {
    bytes_.append(bytes);
    return *this;
}

PropertyList& PropertyList::Byte(std::string_view name, std::uint8_t value, std::optional<std::uint32_t> arrayIndex) {
    return Raw(Tag(builder_.Name(name), kPropByte, std::string(1, static_cast<char>(value)), arrayIndex));
}

PropertyList& PropertyList::Int(std::string_view name, std::int32_t value, std::optional<std::uint32_t> arrayIndex) {
    return Raw(Tag(builder_.Name(name), kPropInt, Le32(static_cast<std::uint32_t>(value)), arrayIndex));
}

PropertyList& PropertyList::Bool(std::string_view name, bool value) {
    PropertyTag tag = Tag(builder_.Name(name), kPropBool, "");
    tag.boolValue = value;
    tag.size = 0;
    tag.sizeCode = 0;
    return Raw(tag);
}

PropertyList& PropertyList::Float(std::string_view name, float value, std::optional<std::uint32_t> arrayIndex) {
    return Raw(Tag(builder_.Name(name), kPropFloat, LeFloat(value), arrayIndex));
}

PropertyList& PropertyList::Object(std::string_view name, std::int32_t reference,
                                   std::optional<std::uint32_t> arrayIndex) {
    return Raw(Tag(builder_.Name(name), kPropObject, CompactIndex(reference), arrayIndex));
}

PropertyList& PropertyList::NameRef(std::string_view name, std::string_view value) {
    std::int32_t nameIndex = builder_.Name(name);
    return Raw(Tag(nameIndex, kPropName, CompactIndex(builder_.Name(value))));
}

PropertyList& PropertyList::String(std::string_view name, std::string_view text) {
    std::string value(text);
    value += '\0';
    return Raw(Tag(builder_.Name(name), kPropString, value));
}

PropertyList& PropertyList::Str(std::string_view name, std::string_view text) {
    std::string value = CompactIndex(static_cast<std::int32_t>(text.size() + 1));
    value.append(text);
    value += '\0';
    return Raw(Tag(builder_.Name(name), kPropStr, value));
}

PropertyList& PropertyList::Array(std::string_view name, std::int32_t count, std::string_view elements) {
    std::string value = CompactIndex(count);
    value.append(elements);
    return Raw(Tag(builder_.Name(name), kPropArray, value));
}

PropertyList& PropertyList::Struct(std::string_view name, std::string_view structName, std::string_view value,
                                   std::optional<std::uint32_t> arrayIndex) {
    std::int32_t nameIndex = builder_.Name(name);
    std::int32_t structIndex = builder_.Name(structName);
    PropertyTag tag = Tag(nameIndex, kPropStruct, std::string(value), arrayIndex);
    tag.structName = structIndex;
    return Raw(tag);
}

PropertyList& PropertyList::Vector(std::string_view name, float x, float y, float z) {
    return Struct(name, "Vector", LeFloat(x) + LeFloat(y) + LeFloat(z));
}

PropertyList& PropertyList::Color(std::string_view name, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                  std::uint8_t a) {
    std::string value{static_cast<char>(r), static_cast<char>(g), static_cast<char>(b), static_cast<char>(a)};
    return Struct(name, "Color", value);
}

std::string PropertyList::End() {
    bytes_ += CompactIndex(builder_.Name("None"));
    return bytes_;
}

// ---------------------------------------------------------------------------

PackageBuilder::PackageBuilder(std::uint16_t version, std::uint16_t licensee) : version_(version), licensee_(licensee) {
    for (std::size_t i = 0; i < guid_.size(); ++i) guid_[i] = static_cast<std::uint8_t>(0x10 + i);
}

PackageBuilder& PackageBuilder::SetPackageFlags(std::uint32_t flags) {
    packageFlags_ = flags;
    return *this;
}

PackageBuilder& PackageBuilder::SetGuid(const std::array<std::uint8_t, 16>& guid) {
    guid_ = guid;
    return *this;
}

PackageBuilder& PackageBuilder::SetGenerations(std::vector<std::pair<std::uint32_t, std::uint32_t>> generations) {
    generations_ = std::move(generations);
    return *this;
}

std::int32_t PackageBuilder::Name(std::string_view text) {
    auto found = nameIndex_.find(std::string(text));
    return found != nameIndex_.end() ? found->second : AddName(text);
}

std::int32_t PackageBuilder::AddName(std::string_view text, std::uint32_t flags) {
    names_.push_back(PackageText(version_, text) + Le32(flags));
    const auto index = static_cast<std::int32_t>(names_.size() - 1);
    nameIndex_.emplace(std::string(text), index);  // Name() finds the first of equal names
    return index;
}

std::int32_t PackageBuilder::AddRawName(std::string bytes) {
    // never found by Name()
    names_.push_back(std::move(bytes));
    return static_cast<std::int32_t>(names_.size() - 1);
}

std::int32_t PackageBuilder::Import(std::string_view classPackage, std::string_view className, std::int32_t packageRef,
                                    std::string_view objectName) {
    std::string entry = CompactIndex(Name(classPackage));
    entry += CompactIndex(Name(className));
    entry += Le32(static_cast<std::uint32_t>(packageRef));
    entry += CompactIndex(Name(objectName));
    imports_.push_back(std::move(entry));
    return -static_cast<std::int32_t>(imports_.size());
}

std::int32_t PackageBuilder::ImportPackage(std::string_view name, std::int32_t packageRef) {
    return Import("Core", "Package", packageRef, name);
}

std::int32_t PackageBuilder::ImportClass(std::string_view name, std::int32_t packageRef) {
    return Import("Core", "Class", packageRef, name);
}

std::int32_t PackageBuilder::Export(ExportSpec spec) {
    Name(spec.name);
    exports_.push_back(std::move(spec));
    return static_cast<std::int32_t>(exports_.size());
}

std::string PackageBuilder::Build() {
    const bool heritage = version_ < 68;
    auto over = [](const std::optional<std::uint32_t>& o, std::uint32_t v) { return o.value_or(v); };
    auto generations = generations_.value_or(std::vector<std::pair<std::uint32_t, std::uint32_t>>{
        {static_cast<std::uint32_t>(exports_.size()), static_cast<std::uint32_t>(names_.size())}});

    std::uint32_t headerSize = heritage ? 44 : 56 + 8 * static_cast<std::uint32_t>(generations.size());
    layout_ = PackageLayout{};
    std::string body;  // everything after the header
    auto here = [&] { return headerSize + static_cast<std::uint32_t>(body.size()); };

    layout_.nameOffset = here();
    for (const std::string& n : names_) body += n;
    layout_.importOffset = here();
    for (const std::string& i : imports_) body += i;
    std::vector<std::string> data;
    for (const ExportSpec& e : exports_) {
        layout_.dataOffsets.push_back(here());
        data.push_back(e.dataAt ? e.dataAt(here()) : e.data);
        body += data.back();
    }
    layout_.exportOffset = here();
    for (std::size_t i = 0; i < exports_.size(); ++i) {
        const ExportSpec& e = exports_[i];
        std::int32_t size = e.serialSize.value_or(static_cast<std::int32_t>(data[i].size()));
        body += CompactIndex(e.classRef);
        body += CompactIndex(e.superRef);
        body += Le32(static_cast<std::uint32_t>(e.packageRef));
        body += CompactIndex(Name(e.name));
        body += Le32(e.flags);
        body += CompactIndex(size);
        if (size != 0)
            body += CompactIndex(e.serialOffsetAt ? e.serialOffsetAt()
                                                  : static_cast<std::int32_t>(layout_.dataOffsets[i]));
    }
    if (heritage) {
        layout_.heritageOffset = here();
        body.append(reinterpret_cast<const char*>(guid_.data()), guid_.size());
    }

    std::string out;
    out += Le32(over(overrides_.signature, 0x9E2A83C1u));
    out += Le16(version_) + Le16(licensee_);
    out += Le32(packageFlags_);
    out += Le32(over(overrides_.nameCount, static_cast<std::uint32_t>(names_.size())));
    out += Le32(over(overrides_.nameOffset, layout_.nameOffset));
    out += Le32(over(overrides_.exportCount, static_cast<std::uint32_t>(exports_.size())));
    out += Le32(over(overrides_.exportOffset, layout_.exportOffset));
    out += Le32(over(overrides_.importCount, static_cast<std::uint32_t>(imports_.size())));
    out += Le32(over(overrides_.importOffset, layout_.importOffset));
    if (heritage) {
        out += Le32(over(overrides_.heritageCount, 1));
        out += Le32(over(overrides_.heritageOffset, layout_.heritageOffset));
    } else {
        out.append(reinterpret_cast<const char*>(guid_.data()), guid_.size());
        out += Le32(over(overrides_.generationCount, static_cast<std::uint32_t>(generations.size())));
        for (const auto& [exportCount, nameCount] : generations) out += Le32(exportCount) + Le32(nameCount);
    }
    out += body;
    layout_.size = static_cast<std::uint32_t>(out.size());
    return out;
}

void PackageBuilder::WriteTo(const std::filesystem::path& path) {
    std::string bytes = Build();
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace testsupport
