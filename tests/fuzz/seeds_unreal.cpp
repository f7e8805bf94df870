// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Seed writer of the package fuzz target: seeds_unreal DIR writes small
// synthetic packages of each package version into DIR.
#include <cstdio>
#include <filesystem>
#include <string>

#include "PackageBuilder.h"

using namespace testsupport;

namespace {

// A package of the version with every kind of table entry and property.
PackageBuilder Sample(std::uint16_t version) {
    PackageBuilder b(version);
    b.Name("None");
    const std::int32_t core = b.ImportPackage("Core");
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t texture = b.ImportClass("Texture", engine);
    const std::int32_t levelInfo = b.ImportClass("LevelInfo", engine);
    b.ImportClass("Object", core);
    const std::int32_t walls = b.ImportPackage("Walls");
    b.ImportPackage("Group", walls);

    PropertyList props(b);
    props.Byte("Format", 5)
        .Int("USize", 16, 1)
        .Bool("bMasked", true)
        .Float("Scale", 0.5f)
        .Object("Palette", -1)
        .NameRef("Tag", "Wall")
        .String("Title", "Seed")
        .Str("Author", "Someone")
        .Array("Mips", 2)
        .Vector("Location", 1, 2, 3)
        .Color("MipZero", 1, 2, 3, 4)
        .Struct("Rotation", "Rotator", Le32(1) + Le32(2) + Le32(3))
        .Struct("DrawScale3D", "Scale", LeFloat(1) + LeFloat(1) + LeFloat(1) + Le32(0) + std::string(1, '\0'))
        .Struct("Region", "PointRegion", CompactIndex(-1) + Le32(0) + std::string(1, '\0'));
    const std::int32_t group = b.Export(ExportSpec::Of(0, "Group", "g"));
    b.Export(ExportSpec::Of(texture, "Wall", props.End() + std::string(64, '\x7F')).Package(group));
    PropertyList info(b);
    info.Str("Title", "Seed map").Str("Author", "Fuzz").Str("IdealPlayerCount", "2-4").Object("Screenshot", 2);
    b.Export(ExportSpec::Of(levelInfo, "LevelInfo0", info.End()));
    b.Export(ExportSpec::Of(texture, "Empty").Super(2).SerialSize(0));
    return b;
}

// A package of many distinct package imports: a reader that compares each
// dependency with all before it shows as a slow unit.
PackageBuilder ManyImports() {
    PackageBuilder b(128);
    b.Name("None");
    for (int i = 0; i < 20000; ++i) b.ImportPackage("P" + std::to_string(i));
    return b;
}

// A map whose screenshot is a material sequence of many distinct textures.
PackageBuilder LongSequence() {
    PackageBuilder b(128);
    b.Name("None");
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t texture = b.ImportClass("Texture", engine);
    const std::int32_t levelInfo = b.ImportClass("LevelInfo", engine);
    const std::int32_t sequenceClass = b.ImportClass("MaterialSequence", engine);
    constexpr int kItems = 5000;
    std::string items;
    for (int i = 0; i < kItems; ++i) {
        const std::int32_t shot =
            b.Export(ExportSpec::Of(texture, "T" + std::to_string(i), PropertyList(b).End()));
        items += PropertyList(b).Object("Material", shot).Float("Time", 0.1f).End();
    }
    const std::int32_t sequence = b.Export(
        ExportSpec::Of(sequenceClass, "Shots", PropertyList(b).Array("SequenceItems", kItems, items).End()));
    // The state frame (no node), then the properties.
    b.Export(ExportSpec::Of(levelInfo, "LevelInfo0",
                            CompactIndex(0) + CompactIndex(0) + std::string(12, '\0') +
                                PropertyList(b).Str("Title", "Long").Object("Screenshot", sequence).End()));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_unreal DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    for (std::uint16_t version : {61, 63, 64, 68, 69, 100, 119, 128}) {
        Sample(version).WriteTo(dir / ("sample-" + std::to_string(version) + ".u"));
        PackageBuilder empty(version);
        empty.WriteTo(dir / ("empty-" + std::to_string(version) + ".u"));
    }
    ManyImports().WriteTo(dir / "many-imports.u");
    LongSequence().WriteTo(dir / "long-sequence.ut2");
    return 0;
}
