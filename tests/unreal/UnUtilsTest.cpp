// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Package-wide questions: dependency packages, objects of a class, seeking
// to an object's data.
#include <gtest/gtest.h>

#include "PackageBuilder.h"
#include "ReaderFixtures.h"
#include "TestSupport.h"
#include "unreal/UnUtils.h"

using namespace testsupport;
using namespace readertest;

namespace {

// Keeps order and repeats, so comparing its result with a literal vector checks the sequence and
// the number of entries as well as the names. It serves both the GetPackages and GetActors lists,
// needing only a name member in each element.
template <class List>
std::vector<std::string> Names(const List& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.name);
    return out;
}

}  // namespace

TEST(UnUtils, ListsTopLevelPackageImportsOnce) {
    for (std::uint16_t version : {61, 69, 128}) {
        PackageBuilder b(version);
        b.Name("None");
        const std::int32_t core = b.ImportPackage("Core");
        const std::int32_t engine = b.ImportPackage("Engine");
        b.ImportClass("Texture", engine);
        b.ImportClass("Object", core);
        const std::int32_t walls = b.ImportPackage("Walls");
        b.ImportPackage("Bricks", walls);  // a group inside Walls
        // Sits directly under Walls, but its class is Texture, so it must not be listed.
        b.Import("Engine", "Texture", walls, "Stone");
        // A second top-level Engine: the expected list holds it once, at the position of its first
        // import.
        b.ImportPackage("Engine");
        // Top-level like the packages, but its class is Class, which keeps it out.
        b.Import("Core", "Class", 0, "NotAPackage");
        const std::string longName(70, 'L');
        b.ImportPackage(longName);
        // Its first 63 characters equal those of the 70-character name above. Names are expected
        // cut to 63, so both imports become the same string and yield one entry.
        b.ImportPackage(longName.substr(0, 63) + "other");
        b.ImportPackage("walls");  // differs in case: its own record
        TempDir dir;
        b.WriteTo(dir / "map.unr");
        CUnUtils utils((dir / "map.unr").string());
        EXPECT_EQ(Names(utils.GetPackages()),
                  (std::vector<std::string>{"Core", "Engine", "Walls", longName.substr(0, 63), "walls"}))
            << version;
    }

    // Without the names "core" and "package" nothing qualifies.
    PackageBuilder none(69);
    // This import has no parent, so only its class can keep it out of the result.
    none.Import("Engine", "Texture", 0, "Stone");
    std::string bytes = none.Build();
    EXPECT_TRUE(CUnUtils("pkg", Span(bytes)).GetPackages().empty());
}

TEST(UnUtils, FindsObjectsOfAClassAndSeeksToThem) {
    PackageBuilder b(128);
    b.Name("None");
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t texture = b.ImportClass("Texture", engine);
    const std::int32_t sound = b.ImportClass("Sound", engine);
    // The two groups let a pair of exports share the name Wall and still be separate objects.
    const std::int32_t groupA = b.Export(ExportSpec::Of(0, "GroupA", "g"));
    const std::int32_t groupB = b.Export(ExportSpec::Of(0, "GroupB", "g"));
    b.Export(ExportSpec::Of(sound, "Boom", "sound data"));
    b.Export(ExportSpec::Of(texture, "Wall", "first wall").Package(groupA));
    b.Export(ExportSpec::Of(texture, "Wall", "second wall").Package(groupB));
    // The nonzero super is what sets this export apart: neither GetActors nor Seek may find it,
    // though its class is Texture.
    b.Export(ExportSpec::Of(texture, "Derived", "x").Super(1));
    b.Export(ExportSpec::Of(sound, "Floor", "sound floor"));
    b.Export(ExportSpec::Of(texture, "Floor", "texture floor"));
    const std::string bytes = b.Build();
    CUnUtils utils("pkg", Span(bytes));

    // Results follow export order and, unlike packages, repeated names stay: both Walls are
    // listed.
    EXPECT_EQ(Names(utils.GetActors("Texture")), (std::vector<std::string>{"Wall", "Wall", "Floor"}));
    EXPECT_EQ(Names(utils.GetActors("SOUND")), (std::vector<std::string>{"Boom", "Floor"}));
    EXPECT_TRUE(utils.GetActors("Music").empty());

    struct Case {
        const char* name;
        std::string data;  // what the file holds at the position
    };
    const Case cases[] = {
        {"wall", "first wall"},
        {"FLOOR", "sound floor"},  // the first of that name, whatever its class
    };
    // One reader serves all the cases, so each Seek must set the position afresh, wherever the
    // previous read ended. For "wall" the 10 bytes read must be "first wall", not the start of
    // "second wall".
    for (const Case& c : cases) {
        utils.Seek(c.name);
        std::string got(c.data.size(), '\0');
        utils.GetFile().ReadRawData(got.data(), got.size());
        EXPECT_EQ(got, c.data) << c.name;
    }
    // An export of this name exists, yet the error is the same as for a name that is absent, and
    // it repeats the name as the caller spelled it.
    EXPECT_EQ(ErrorOf([&] { utils.Seek("Derived"); }), "CUnUtils::Seek : Actor not found : Derived");
    EXPECT_EQ(ErrorOf([&] { utils.Seek("Nope"); }), "CUnUtils::Seek : Actor not found : Nope");
}

TEST(UnUtils, PassesOnTheFirstFailureOfItsParts) {
    PackageBuilder b(69);
    b.Name("None");
    b.ImportPackage("Engine");
    // Points far beyond the end of the buffer, so reading the one import fails at its first byte.
    b.Overrides().importOffset = 0xFFFFFFF0;
    const std::string bytes = b.Build();
    // Each layer puts its own name in front, so the message reads from the outermost call to the
    // innermost, then gives the name passed to the constructor.
    EXPECT_EQ(ErrorOf([&] { CUnUtils u("pkg", Span(bytes)); }),
              "CUnImportTable::CUnImportTable : CUnImport::CUnImport : CUnFile::ReadIndex : CUnFile::ReadByte : "
              "CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)");
}

// Large tables that once showed readers comparing each entry with all before
// it (they ran as fuzz seeds; a quadratic reader makes this test crawl).
TEST(UnUtils, ManyDistinctImportsAndObjects) {
    PackageBuilder b(128);
    b.Name("None");
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) expected.push_back("P" + std::to_string(i));
    for (const std::string& name : expected) b.ImportPackage(name);
    // The inner call runs first and adds Engine after P19999, making it the last package in the
    // list.
    const std::int32_t texture = b.ImportClass("Texture", b.ImportPackage("Engine"));
    // Each object's data is its own index in four bytes, so the value read after a seek tells
    // which object was reached.
    for (int i = 0; i < 20000; ++i) b.Export(ExportSpec::Of(texture, "T" + std::to_string(i), Le32(i)));
    const std::string bytes = b.Build();
    CUnUtils package("many.u", Span(bytes));
    std::vector<std::string> packages = Names(package.GetPackages());
    // Must be an ASSERT: it ends the test on a wrong count, before pop_back could run on an empty
    // vector.
    ASSERT_EQ(packages.size(), expected.size() + 1);
    packages.pop_back();  // Engine
    EXPECT_EQ(packages, expected);
    EXPECT_EQ(package.GetActors("Texture").size(), 20000u);
    package.Seek("t19999");
    EXPECT_EQ(package.GetFile().ReadDword(), 19999u);
}
