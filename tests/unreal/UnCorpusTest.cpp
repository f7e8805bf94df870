// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Real packages of the games: every one opens and reads its tables, the
// textures' property lists end in "None", maps depend on the packages they
// should; files that are not packages are refused; cut and damaged real
// packages end in a clean CError or success.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "ReaderFixtures.h"
#include "TestSupport.h"
#include "unreal/UnUtils.h"

using namespace testsupport;
using namespace readertest;

namespace {

// Corpus files that are not packages (by file name).
const std::set<std::string> kNotPackages = {
    "SC_MeshParticles.usx", "ZeroPingPlus103.u.uz", "DropStuff.umod", "OUGamePack.ucl",
    "NoSelfDamage.ini",     "NoSelfDamage.int",     "SOURCES.md",
    // Redirect files and the text one of them compresses.
    "UTCredits.unr.uz", "sherlock.txt.uz2", "sherlock.txt.orig", "KFMutators.u.uz2", "KFMutators.u.orig",
};

// Opens bytes in memory and does everything with them; returns the error
// or "" on success.
std::string TryEverything(const std::string& bytes) {
    return ErrorOf([&] {
        CUnUtils package("pkg", Span(bytes));
        ReadEverything(package);
    });
}

}  // namespace

TEST(UnCorpus, EveryPackageReadsItsTablesAndTextureProperties) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    std::size_t packages = 0, textures = 0;
    for (const fs::path& path : CorpusFiles()) {
        SCOPED_TRACE(path.string());
        if (kNotPackages.count(path.filename().string())) {
            EXPECT_EQ(ErrorOf([&] { CUnUtils u(path.string()); }),
                      "CUnFile::CUnFile : CUnFile::Setup : " + path.string() + " : Not an Unreal package");
            continue;
        }
        CUnUtils package(path.string());
        ++packages;
        CUnFile& file = package.GetFile();
        EXPECT_EQ(package.GetNameTable().GetCount(), file.GetNameCount());
        EXPECT_EQ(package.GetImportTable().GetCount(), file.GetImportCount());
        EXPECT_EQ(package.GetExportTable().GetCount(), file.GetExportCount());
        EXPECT_EQ(file.GetGuid().size(), 32u);

        const CUnExportTable& exports = package.GetExportTable();
        const auto textureClass = static_cast<std::int32_t>(package.GetNameTable().FindName("Texture"));
        for (dword_t i = 0; i < exports.GetCount(); ++i) {
            const CUnExport entry = exports.GetExport(i);
            if (package.GetExportClassName(entry) != textureClass) continue;
            ++textures;
            ReadProperties(package, entry);
            // The list ends inside the object's data.
            EXPECT_LE(file.Tell(), static_cast<std::uint64_t>(entry.GetSerialOffset()) + entry.GetSerialSize())
                << package.GetNameTable().GetName(static_cast<dword_t>(entry.GetObjectName()));
        }
    }
    EXPECT_GT(packages, 20u);
    EXPECT_GT(textures, 0u);
}

TEST(UnCorpus, MapsDependOnTheirPackages) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    // Written down from the maps' import tables: the top-level imports of
    // class Core.Package, in order of first import; groups such as
    // HumanoidArchitecture.Walls are not packages of their own.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"ut99/Maps/Entry.unr", {"Engine", "Logo", "credits", "Botpack", "Core"}},
        {"ut99/Maps/CTF-Face.unr",
         {"Engine", "SkyCity", "ShaneChurch", "UTtech1", "Botpack", "UnrealShare", "PlayrShp", "JWSky", "GreatFire",
          "utcrypt", "genfluid", "GenFX", "CTF", "Crypt2", "XbpFX", "SpaceFX", "Core", "Foregone"}},
        {"ut2004/Maps/DM-2PP.ut2",
         {"Engine", "tablechairs", "HumanoidArchitecture", "XWeapons", "str_plant_meshes", "Onslaught"}},
        {"unreal/Music/Chizra1.umx", {"Engine"}},
    };
    for (const auto& [file, names] : expected) {
        CUnUtils package((corpus / file).string());
        std::vector<std::string> got;
        for (const unr_package_s& p : package.GetPackages()) got.push_back(p.name);
        EXPECT_EQ(got, names) << file;
    }
}

TEST(UnCorpus, CutPackagesFailCleanlyAndReadAlikeFromDisk) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    TempDir dir;
    const std::string cutPath = (dir / "cut").string();
    for (const char* name : {"ut99/Music/Run.umx", "ut99/Sounds/DDay.uax", "ut99/System/relicsbindings.u",
                             "ut2004/Maps/Auto0.ut2", "unreal/Music/Chizra1.umx", "ut99/Maps/Entry.unr"}) {
        const std::string whole = ReadFile(corpus / name);
        // Every length of a small package, a few hundred spread over a large one.
        const std::size_t step = whole.size() <= 4096 ? 1 : whole.size() / 300;
        for (std::size_t length = 0; length <= whole.size(); length += step) {
            const std::string cut = whole.substr(0, length);
            const std::string memory = TryEverything(cut);
            if (length == whole.size()) {
                EXPECT_EQ(memory, "(no error)") << name;
            }
            if (length % 16 == 0 || length == whole.size()) {
                WriteFile(cutPath, cut);
                std::string disk = ErrorOf([&] {
                    CUnUtils package(cutPath);
                    ReadEverything(package);
                });
                // The same failure, whether read from the file or from memory.
                const std::string prefix = cutPath + " : ";
                for (std::size_t at; (at = disk.find(prefix)) != std::string::npos;) disk.replace(at, prefix.size(), "pkg : ");
                EXPECT_EQ(disk, memory) << name << " cut at " << length;
            }
        }
    }
}

TEST(UnCorpus, DamagedPackagesFailCleanly) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    std::mt19937 random(20261216);
    for (const char* name : {"ut99/Sounds/DDay.uax", "ut99/Maps/Entry.unr", "ut2004/Maps/Auto0.ut2",
                             "ut99/System/NoSelfDamage.u"}) {
        const std::string whole = ReadFile(corpus / name);
        // One flip in four hits the header, where the counts and offsets are.
        std::uniform_int_distribution<std::size_t> anywhere(0, whole.size() - 1), header(0, 63);
        std::uniform_int_distribution<int> flips(1, 8), bit(0, 7), which(0, 3);
        for (int round = 0; round < 800; ++round) {
            std::string damaged = whole;
            for (int n = flips(random); n > 0; --n) {
                const std::size_t at = which(random) == 0 ? header(random) : anywhere(random);
                damaged[at] ^= static_cast<char>(1 << bit(random));
            }
            // Anything but a CError escaping would end the test here.
            TryEverything(damaged);
        }
    }
}
