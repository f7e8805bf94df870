// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ReleaseTestKit.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "PackageBuilder.h"

namespace releasetest {

namespace {

std::uint32_t Le32(const std::string& s, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(s.at(at + i));
    return v;
}
std::uint16_t Le16(const std::string& s, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(s.at(at)) |
                                      (static_cast<unsigned char>(s.at(at + 1)) << 8));
}

// Inflates a raw deflate stream or (windowBits 16+15) a gzip stream.
std::string Inflate(const std::string& in, int windowBits) {
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, windowBits), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    std::string out;
    char buffer[16384];
    int rc = Z_OK;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (rc == Z_OK);
    EXPECT_TRUE(rc == Z_STREAM_END || (in.empty() && rc == Z_BUF_ERROR)) << "inflate: " << rc;
    inflateEnd(&z);
    return out;
}

}  // namespace

void AddType(CMcDoc& doc, const std::string& name, const std::string& suffix, const std::string& targetDir,
             bool level) {
    CMcFileType type;
    type.SetName(name);
    type.SetRules("Suffix " + suffix);
    type.SetTargetDir(targetDir);
    type.SetPaneLevel(level);
    type.SetSelect(true);
    doc.AddFileType(type);
}

void AddStandardTypes(CMcDoc& doc) {
    AddType(doc, "Map", ".unr", "Maps", true);
    AddType(doc, "Map 2", ".ut2", "Maps", true);
    AddType(doc, "Textures", ".utx", "Textures");
    AddType(doc, "Pictures", ".jpg", "Help");
    AddType(doc, "Packed", ".gz", "Help");
    AddType(doc, "Code", ".u", "System");
}

void AddInput(CMcDoc& doc, const fs::path& path, const std::string& bytes) {
    testsupport::WriteFile(path, bytes);
    const std::size_t before = doc.GetInputs().size();
    doc.AddInput(path.string());
    ASSERT_EQ(doc.GetInputs().size(), before + 1) << "refused: " << path;
}

std::string MapBytes(const std::string& title, const std::string& enterText) {
    using namespace testsupport;
    PackageBuilder b(69);
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t levelInfo = b.ImportClass("LevelInfo", engine);
    PropertyList props(b);
    if (!title.empty()) props.String("Title", title);
    if (!enterText.empty()) props.String("LevelEnterText", enterText);
    // State frame (node, state node, probe mask, latent action), then the properties.
    const std::string data = CompactIndex(0) + CompactIndex(0) + std::string(12, '\0') + props.End();
    ExportSpec levelInfoObject;
    levelInfoObject.classRef = levelInfo;
    levelInfoObject.name = "LevelInfo0";
    levelInfoObject.data = data;
    b.Export(levelInfoObject);
    return b.Build();
}

std::vector<ArchiveEntry> ReadZip(const std::string& z, std::string* comment) {
    std::vector<ArchiveEntry> entries;
    const std::size_t eocd = z.rfind(std::string("PK\x05\x06", 4));
    if (eocd == std::string::npos) {
        ADD_FAILURE() << "no end record";
        return entries;
    }
    if (comment) *comment = z.substr(eocd + 22, Le16(z, eocd + 20));
    std::size_t at = Le32(z, eocd + 16);
    for (unsigned i = 0; i < Le16(z, eocd + 10); ++i) {
        EXPECT_EQ(Le32(z, at), 0x02014B50u);
        ArchiveEntry e;
        e.bitFlag = Le16(z, at + 8);
        const std::uint32_t compressed = Le32(z, at + 20), size = Le32(z, at + 24);
        const std::uint16_t nameLength = Le16(z, at + 28);
        e.name = z.substr(at + 46, nameLength);
        const std::size_t local = Le32(z, at + 42);
        EXPECT_EQ(Le32(z, local), 0x04034B50u) << e.name;
        const std::size_t data = local + 30 + Le16(z, local + 26) + Le16(z, local + 28);
        e.data = Inflate(z.substr(data, compressed), -MAX_WBITS);
        EXPECT_EQ(e.data.size(), size) << e.name;
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size())),
                  Le32(z, at + 16))
            << e.name;
        at += 46 + nameLength + Le16(z, at + 30) + Le16(z, at + 32);
        entries.push_back(std::move(e));
    }
    return entries;
}

std::vector<ArchiveEntry> ReadTar(const std::string& t) {
    std::vector<ArchiveEntry> entries;
    for (std::size_t at = 0; at + 512 <= t.size();) {
        if (t.compare(at, 512, std::string(512, '\0')) == 0) break;  // end blocks, if any
        ArchiveEntry e;
        e.name = t.substr(at, 100).c_str();
        const std::size_t size = std::stoull(t.substr(at + 124, 12), nullptr, 8);
        e.data = t.substr(at + 512, size);
        at += 512 + (size + 511) / 512 * 512;
        entries.push_back(std::move(e));
    }
    return entries;
}

std::string Gunzip(const std::string& bytes) {
    return Inflate(bytes, 16 + MAX_WBITS);
}

std::vector<std::string> Names(const std::vector<ArchiveEntry>& entries) {
    std::vector<std::string> names;
    for (const ArchiveEntry& e : entries) names.push_back(e.name);
    return names;
}

}  // namespace releasetest
