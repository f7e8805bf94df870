// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Seed writer of the package fuzz target: seeds_unreal DIR writes small
// synthetic packages of each package version into DIR. Seeds stay small
// (a few hundred bytes), so that the fuzzer runs thousands of inputs a
// second; large inputs that once showed slow readers are ordinary tests.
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
    return 0;
}
