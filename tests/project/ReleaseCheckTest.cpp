// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The release check: each kind of finding on a small synthetic project, the
// imports of one input as the Dependencies pane lists them, and a real map.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <optional>

#include "ProjectFixtures.h"
#include "TestSupport.h"
#include "foundation/Error.h"
#include "platform/PathParts.h"
#include "project/McDoc.h"
#include "project/ReleaseCheck.h"

using namespace testsupport;

namespace {

void WritePackage(const fs::path& path, std::initializer_list<const char*> imports,
                  std::uint16_t version = 69) {
    PackageBuilder b(version);
    for (const char* name : imports) b.ImportPackage(name);
    fs::create_directories(path.parent_path());
    b.WriteTo(path);
}

// A finding as the table states it: kind, severity and the file names
// (without folders) of the inputs it concerns.
struct SSeen {
    EMcFindingKind kind;
    EMcSeverity severity;
    std::vector<std::string> files;
    bool operator==(const SSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const SSeen& s) {
    os << SeverityName(s.severity) << " " << FindingKindName(s.kind) << " {";
    for (const std::string& f : s.files) os << " " << f;
    return os << " }";
}

std::vector<SSeen> Seen(const std::vector<SMcFinding>& findings) {
    std::vector<SSeen> seen;
    for (const SMcFinding& f : findings) {
        SSeen s{f.kind, f.severity, {}};
        for (const std::string& file : f.files) s.files.push_back(CPathParts(file).GetNameExt());
        seen.push_back(s);
    }
    return seen;
}

// Maps (.unr, searched with .u.utx), code (.u, searched), textures and
// sounds (not searched); one selected search path P; the active deny entry
// "core" and the inactive "engine".
struct SProject {
    SProject() {
        AddSearchTypes(doc);
        doc.AddFileType(SelectedType("Sounds", "IsUnreal & Suffix .uax"));
        doc.AddFileType(SelectedType("Settings", "Suffix .ini\nSuffix .int"));
        doc.AddFileType(SelectedType("Documents", "Suffix .txt"));
        CMcFileType maps = doc.GetFileType("Maps");
        maps.SetTargetDir("Maps");
        maps.SetPaneLevel(true);
        doc.ReplaceFileType("Maps", maps);
        fs::create_directories(dir / "P");
        doc.AddPath(P("P"));
        doc.SetPathSelect(P("P"), true);
        doc.AddDeny("core");
        doc.SetDenySelect("core", true);
        doc.AddDeny("engine");
    }
    std::string P(const std::string& name) const { return (dir / name).string(); }
    void Add(const std::string& name) {
        const std::size_t before = doc.GetInputs().size();
        doc.AddInput(P(name));
        ASSERT_EQ(doc.GetInputs().size(), before + 1) << name;
    }

    TempDir dir;
    CMcDoc doc;
};

class ReleaseCheckTest : public ::testing::Test, public SProject {};

SMcCheckOptions Options(bool allInputs, std::function<std::string(const CMcInput&)> entryName,
                        std::vector<std::string> installedFolders) {
    SMcCheckOptions options;
    options.allInputs = allInputs;
    options.entryName = std::move(entryName);
    options.installedFolders = std::move(installedFolders);
    return options;
}

TEST_F(ReleaseCheckTest, EachKindOfFinding) {
    using K = EMcFindingKind;
    using S = EMcSeverity;
    struct Case {
        const char* name;
        std::function<void(SProject&)> setUp;
        std::vector<SSeen> expected;
        SMcCheckOptions options = {};
    };
    const Case cases[] = {
        {"complete release",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Core", "Walls"});
             WritePackage(t.dir / "Tex/Walls.utx", {"Core"});
             t.Add("Maps/DM-A.unr");
             t.Add("Tex/Walls.utx");
         },
         {}},
        {"deleted input",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {});
             t.Add("Maps/DM-A.unr");
             fs::remove(t.dir / "Maps/DM-A.unr");
         },
         {{K::MissingInput, S::Error, {"DM-A.unr"}}}},
        {"empty and broken packages",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Empty", "Broken"});
             WritePackage(t.dir / "Tex/Empty.utx", {});
             WritePackage(t.dir / "Tex/Broken.utx", {});
             for (const char* f : {"Maps/DM-A.unr", "Tex/Empty.utx", "Tex/Broken.utx"}) t.Add(f);
             WriteFile(t.dir / "Tex/Empty.utx", "");
             WriteFile(t.dir / "Tex/Broken.utx", "not a package at all");
         },
         {{K::BadPackage, S::Error, {"Empty.utx"}}, {K::BadPackage, S::Error, {"Broken.utx"}}}},
        {"package missing through another package",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Core", "ModCode"});
             WritePackage(t.dir / "Sys/ModCode.u", {"Core", "ModSounds"});
             t.Add("Maps/DM-A.unr");
             t.Add("Sys/ModCode.u");
         },
         {{K::MissingPackage, S::Error, {"ModCode.u"}}}},
        {"one entry for two inputs, names differing in case",
         [](SProject& t) {
             WritePackage(t.dir / "a/DM-A.unr", {});
             WritePackage(t.dir / "b/dm-a.UNR", {});
             t.Add("a/DM-A.unr");
             t.Add("b/dm-a.UNR");
         },
         {{K::SameEntry, S::Error, {"DM-A.unr", "dm-a.UNR"}}}},
        {"found in the search path or unchecked: does not ship",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Found", "Off"});
             WritePackage(t.dir / "P/Found.utx", {});
             WritePackage(t.dir / "Tex/Off.utx", {});
             t.Add("Maps/DM-A.unr");
             t.Add("Tex/Off.utx");
             t.doc.SetInputSelect(t.P("Tex/Off.utx"), false);
         },
         {{K::NotShipped, S::Warning, {"DM-A.unr"}}, {K::NotShipped, S::Warning, {"DM-A.unr"}}}},
        {"UMOD packs unchecked inputs",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Off"});
             WritePackage(t.dir / "Tex/Off.utx", {});
             t.Add("Maps/DM-A.unr");
             t.Add("Tex/Off.utx");
             t.doc.SetInputSelect(t.P("Tex/Off.utx"), false);
         },
         {},
         Options(true, {}, {})},
        {"content nobody imports; code is loaded by name",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Used"});
             WritePackage(t.dir / "Tex/Used.utx", {});
             WritePackage(t.dir / "Tex/Spare.utx", {});
             WritePackage(t.dir / "Snd/Quiet.uax", {});
             WritePackage(t.dir / "Sys/Mutator.u", {});
             for (const char* f :
                  {"Maps/DM-A.unr", "Tex/Used.utx", "Tex/Spare.utx", "Snd/Quiet.uax", "Sys/Mutator.u"})
                 t.Add(f);
         },
         {{K::UnusedContent, S::Warning, {"Spare.utx"}}, {K::UnusedContent, S::Warning, {"Quiet.uax"}}}},
        {"content named by the shipped settings and localisation",
         [](SProject& t) {
             for (const char* f : {"Tex/Flags.utx", "Snd/Voice.uax", "Snd/Extra.uax", "Snd/Said.uax"})
                 WritePackage(t.dir / f, {});
             WriteFile(t.dir / "Sys/Mut.ini",
                       "[Mut.Flags]\r\nServerPackages=Flags\r\nVoicePack=Voice.VoiceClass\r\n");
             WriteFile(t.dir / "Sys/Mut.int",
                       "[Public]\nObject=(Name=Extra.Pack,Class=Class)\nDescription=\"Said the flags\"\n");
             for (const char* f : {"Tex/Flags.utx", "Snd/Voice.uax", "Snd/Extra.uax", "Snd/Said.uax",
                                   "Sys/Mut.ini", "Sys/Mut.int"})
                 t.Add(f);
         },
         {{K::UnusedContent, S::Warning, {"Said.uax"}}}},
        {"the games' own package, deny entry active or not",
         [](SProject& t) {
             WritePackage(t.dir / "Sys/Engine.u", {});
             t.Add("Sys/Engine.u");
         },
         {{K::GamePackage, S::Warning, {"Engine.u"}}}},
        {"two engine generations: the map's is the usual one",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"New", "Old"}, 69);
             WritePackage(t.dir / "Tex/New.utx", {}, 128);
             WritePackage(t.dir / "Tex/Old.utx", {}, 68);
             for (const char* f : {"Maps/DM-A.unr", "Tex/New.utx", "Tex/Old.utx"}) t.Add(f);
         },
         {{K::MixedEngines, S::Warning, {"New.utx"}}}},
        {"missing but installed: missing all the same",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Mod"});
             WritePackage(t.dir / "Game/System/mod.U", {});
             t.Add("Maps/DM-A.unr");
         },
         {{K::MissingPackage, S::Error, {"DM-A.unr"}}},
         Options(false, {}, {"Game/System"})},
        {"entry names of the release's path mode",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Tex"});
             WritePackage(t.dir / "Sys/Tex.utx", {});
             t.Add("Maps/DM-A.unr");
             t.Add("Sys/Tex.utx");
         },
         {{K::SameEntry, S::Error, {"DM-A.unr", "Tex.utx"}}},
         Options(false, [](const CMcInput&) { return std::string("one"); }, {})},
        {"a map outside its type's folder (in any case of it); documents anywhere",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {});
             WritePackage(t.dir / "Maps/DM-B.unr", {});
             WriteFile(t.dir / "Help/readme.txt", "a");
             for (const char* f : {"Maps/DM-A.unr", "Maps/DM-B.unr", "Help/readme.txt"}) t.Add(f);
         },
         {{K::MisplacedEntry, S::Warning, {"DM-A.unr"}}},
         [] {
             SMcCheckOptions options = Options(
                 false,
                 [](const CMcInput& in) {
                     const std::string name = in.GetFile().GetNameExt();
                     return name == "DM-A.unr" ? name : name == "DM-B.unr" ? "maps\\" + name : "Docs/" + name;
                 },
                 {});
             options.gameLayout = true;
             return options;
         }()},
        {"same file name in two folders that the entry names keep apart",
         [](SProject& t) {
             WriteFile(t.dir / "Help/A/readme.txt", "a");
             WriteFile(t.dir / "Help/B/readme.txt", "b");
             t.Add("Help/A/readme.txt");
             t.Add("Help/B/readme.txt");
         },
         {},
         Options(false, [](const CMcInput& in) { return in.GetName(); }, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProject t;
        c.setUp(t);
        SMcCheckOptions options = c.options;
        for (std::string& folder : options.installedFolders) folder = t.P(folder);
        const std::vector<SMcFinding> findings = CheckRelease(t.doc, options);
        EXPECT_EQ(Seen(findings), c.expected);
        for (const SMcFinding& f : findings) EXPECT_EQ(f.text.find('\n'), std::string::npos) << f.text;
    }
}

// An entry the writer adds itself takes the place of an input of the same
// entry name, whatever the case and the slashes.
TEST_F(ReleaseCheckTest, GeneratedEntryThatWouldReplaceAnInput) {
    WriteFile(dir / "Help/ctf-w00t.txt", "the author's own readme");
    WriteFile(dir / "Sys/Manifest.ini", "[Setup]");
    Add("Help/ctf-w00t.txt");
    Add("Sys/Manifest.ini");
    const struct {
        const char* generated;
        std::vector<std::string> files;  // of the finding; none: no finding
    } cases[] = {
        {"Help/ctf-w00t.txt", {"ctf-w00t.txt"}},
        {"Help/CTF-W00t.txt", {"ctf-w00t.txt"}},
        {"System\\Manifest.ini", {"Manifest.ini"}},
        {"/Help/ctf-w00t.txt", {"ctf-w00t.txt"}},
        {"Help/CTF-Other.txt", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.generated);
        SMcCheckOptions options;
        options.entryName = [](const CMcInput& in) {
            return (in.GetFile().GetExt() == ".ini" ? "System/" : "Help/") + in.GetFile().GetNameExt();
        };
        options.generated = {{c.generated, "the generated readme", "rename it"}};
        const std::vector<SMcFinding> findings = CheckRelease(doc, options);
        if (c.files.empty()) {
            EXPECT_TRUE(findings.empty());
            continue;
        }
        ASSERT_EQ(Seen(findings),
                  (std::vector<SSeen>{{EMcFindingKind::SameEntry, EMcSeverity::Error, c.files}}));
        EXPECT_NE(findings[0].text.find("the generated readme would replace the input "), std::string::npos)
            << findings[0].text;
        EXPECT_TRUE(findings[0].text.ends_with("; rename it")) << findings[0].text;
    }
}

TEST_F(ReleaseCheckTest, FindingsComeErrorsFirstAndNameWhatTheyAreAbout) {
    WritePackage(dir / "Maps/DM-A.unr", {"Core", "Found", "Gone"});
    WritePackage(dir / "P/found.UTX", {});
    WritePackage(dir / "Tex/Spare.utx", {});
    Add("Maps/DM-A.unr");
    Add("Tex/Spare.utx");
    const std::vector<SMcFinding> findings = CheckRelease(doc);
    ASSERT_EQ(Seen(findings),
              (std::vector<SSeen>{{EMcFindingKind::MissingPackage, EMcSeverity::Error, {"DM-A.unr"}},
                                  {EMcFindingKind::NotShipped, EMcSeverity::Warning, {"DM-A.unr"}},
                                  {EMcFindingKind::UnusedContent, EMcSeverity::Warning, {"Spare.utx"}}}));
    EXPECT_EQ(findings[0].package, "Gone");
    EXPECT_EQ(findings[0].text, "Gone: not found; imported by " + P("Maps/DM-A.unr"));
    EXPECT_EQ(findings[1].location, P("P/found.UTX"));
    EXPECT_EQ(CountFindings(findings, EMcSeverity::Warning), 2u);
    EXPECT_EQ(FindingsFor(findings, P("Tex/SPARE.utx")).size(), 1u);
    EXPECT_EQ(FindingsFor(findings, P("P/found.UTX")).size(), 0u);  // not an input
    // The dependency report is the part of the check about missing packages.
    const SMcDependencyReport report = FindMissingPackages(doc);
    ASSERT_EQ(report.missing.size(), 1u);
    EXPECT_EQ(report.missing[0].name, "Gone");
}

TEST_F(ReleaseCheckTest, ImportsOfAnInputWithWhereEachComesFrom) {
    WritePackage(dir / "Maps/DM-A.unr", {"Core", "Walls", "Found", "Off", "Gone"});
    WritePackage(dir / "Tex/Walls.utx", {});
    WritePackage(dir / "Tex/Off.utx", {});
    WritePackage(dir / "P/Found.u", {});
    for (const char* f : {"Maps/DM-A.unr", "Tex/Walls.utx", "Tex/Off.utx"}) Add(f);
    doc.SetInputSelect(P("Tex/Off.utx"), false);
    const std::vector<SMcImport> imports = DescribeImports(doc, doc.GetInputs()[0]);
    using E = EMcImportState;
    const std::vector<std::tuple<std::string, E, std::string>> expected{
        {"Core", E::GameOwn, ""},
        {"Walls", E::InRelease, P("Tex/Walls.utx")},
        {"Found", E::Found, P("P/Found.u")},
        {"Off", E::Unchecked, P("Tex/Off.utx")},
        {"Gone", E::Missing, ""}};
    ASSERT_EQ(imports.size(), expected.size());
    for (std::size_t i = 0; i < imports.size(); ++i) {
        EXPECT_EQ(imports[i].package, std::get<0>(expected[i]));
        EXPECT_EQ(imports[i].state, std::get<1>(expected[i])) << imports[i].package;
        EXPECT_EQ(imports[i].path, std::get<2>(expected[i])) << imports[i].package;
    }
    WriteFile(dir / "Tex/Walls.utx", "broken");
    EXPECT_THROW(DescribeImports(doc, doc.GetInputs()[1]), CError);
}

// A real map with what it imports from its game's folders: the check finds
// nothing that the map needs missing once its packages are inputs.
TEST(ReleaseCheckCorpusTest, RealMapWithItsPackages) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const fs::path map = corpus / "ut2004/Maps/DM-2PP.ut2";
    if (!fs::exists(map)) GTEST_SKIP() << "no DM-2PP.ut2 in the corpus";
    CMcDoc doc;
    doc.AddFileType(SelectedType("Maps", "IsUnreal & Suffix .ut2", true, ".u.utx.usx.ukx.uax.umx"));
    doc.AddFileType(SelectedType("Textures", "IsUnreal & Suffix .utx", true, ".utx.u"));
    doc.AddFileType(SelectedType("Other packages", "IsUnreal", true, ".utx.u"));
    for (const char* folder : {"Textures", "StaticMeshes", "System", "Sounds", "Animations"}) {
        doc.AddPath((corpus / "ut2004" / folder).string());
        doc.SetPathSelect((corpus / "ut2004" / folder).string(), true);
    }
    doc.AddInput(map.string());
    ASSERT_EQ(doc.GetInputs().size(), 1u);
    const std::vector<SMcImport> imports = DescribeImports(doc, doc.GetInputs()[0]);
    ASSERT_FALSE(imports.empty());
    const auto found = std::find_if(imports.begin(), imports.end(),
                                    [](const SMcImport& i) { return i.state == EMcImportState::Found; });
    ASSERT_NE(found, imports.end());
    // What the search path holds but the release lacks is a warning, and
    // the finding names where it lies.
    const std::vector<SMcFinding> findings = CheckRelease(doc);
    const auto warning = std::find_if(findings.begin(), findings.end(), [&](const SMcFinding& f) {
        return f.kind == EMcFindingKind::NotShipped && f.package == found->package;
    });
    ASSERT_NE(warning, findings.end());
    EXPECT_EQ(warning->location, found->path);
    // Searched for, they ship, and nothing the map needs from there is left.
    doc.SearchPackages();
    for (const SMcFinding& f : CheckRelease(doc)) EXPECT_NE(f.kind, EMcFindingKind::NotShipped) << f.text;
}

}  // namespace

namespace {

// What the games' own files are, for the check's tests: UT99 has Core,
// Engine, Botpack and the map CTF-Face (of GUID 01..); Unreal has Core,
// Engine and the music Chizra1.
CStockData TestStock() {
    CStockData stock;
    for (const char* name : {"core", "engine", "botpack"}) stock.Of(EGame::UT99).AddName(name);
    for (const char* name : {"core", "engine", "chizra1"}) stock.Of(EGame::Unreal).AddName(name);
    SStockFile face;
    face.path = "Maps/CTF-Face.unr";
    face.guid = "01000000000000000000000000000000";
    stock.Of(EGame::UT99).AddFile(face);
    return stock;
}

constexpr std::array<std::uint8_t, 16> kStockGuid{1};
constexpr std::array<std::uint8_t, 16> kOtherGuid{2};

// A package of the version that imports objects ("Package.Group.Name" of a
// class) and exports objects ("Group.Name", groups made as needed).
void WriteObjects(const fs::path& path, std::uint16_t version, std::initializer_list<const char*> imports,
                  std::initializer_list<const char*> exports, const std::array<std::uint8_t, 16>& guid = {}) {
    PackageBuilder b(version);
    b.SetGuid(guid);
    const std::int32_t core = b.ImportPackage("Core");
    const std::int32_t packageClass = b.ImportClass("Package", core);
    const std::int32_t texture = b.Import("Core", "Class", b.ImportPackage("Engine"), "Texture");
    for (std::string_view object : imports) {
        std::int32_t outer = 0;
        for (std::size_t dot; (dot = object.find('.')) != std::string_view::npos;
             object.remove_prefix(dot + 1))
            outer = b.ImportPackage(object.substr(0, dot), outer);
        b.Import("Engine", "Texture", outer, object);
    }
    for (std::string_view object : exports) {
        std::int32_t outer = 0;
        for (std::size_t dot; (dot = object.find('.')) != std::string_view::npos;
             object.remove_prefix(dot + 1))
            outer = b.Export(ExportSpec::Of(packageClass, object.substr(0, dot)).Package(outer));
        b.Export(ExportSpec::Of(texture, object).Package(outer));
    }
    fs::create_directories(path.parent_path());
    b.WriteTo(path);
}

// A UT99 game folder in "Game": its ini, and Maps/CTF-Face.unr of the stock GUID.
void WriteGameFolder(const SProject& t) {
    WriteFile(t.dir / "Game/System/UnrealTournament.ini",
              "[Core.System]\nPaths=../System/*.u\nPaths=../Maps/*.unr\nPaths=../Textures/*.utx\n");
    WriteObjects(t.dir / "Game/Maps/CTF-Face.unr", 68, {}, {}, kStockGuid);
}

}  // namespace

// The game's own files by game, the imports that a file of the imported
// name does not answer, and the objects imported from packages.
TEST(ReleaseCheckGameTest, ImportsResolveToPackagesOfTheReleasesGame) {
    using K = EMcFindingKind;
    using S = EMcSeverity;
    struct Case {
        const char* name;
        std::function<void(SProject&)> setUp;
        std::vector<SSeen> expected;
        EGame game = EGame::UT99;
        bool gameFolder = false;
    };
    const Case cases[] = {
        {"the .int and .ini of a code package do not answer for it",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Core", "MonsterHunt"});
             WriteFile(t.dir / "Sys/MonsterHunt.int", "[Public]\n");
             WriteFile(t.dir / "Sys/MonsterHunt.ini", "[MonsterHunt.Settings]\n");
             for (const char* f : {"Maps/DM-A.unr", "Sys/MonsterHunt.int", "Sys/MonsterHunt.ini"}) t.Add(f);
         },
         {{K::MissingPackage, S::Error, {"DM-A.unr"}}}},
        {"a sound package of the name holds none of the classes imported from it",
         [](SProject& t) {
             WriteObjects(t.dir / "Maps/DM-A.unr", 69, {"HaloAnnouncer.Announcer"}, {});
             WriteObjects(t.dir / "Snd/HaloAnnouncer.uax", 69, {}, {"Hello"});
             t.Add("Maps/DM-A.unr");
             t.Add("Snd/HaloAnnouncer.uax");
         },
         {{K::MissingObject, S::Error, {"DM-A.unr"}}}},
        {"a texture edited after the map was built lacks one the map imports",
         [](SProject& t) {
             WriteObjects(t.dir / "Maps/DM-A.unr", 69, {"Walls.Floor.Tile", "Walls.Floor.Stone"}, {});
             WriteObjects(t.dir / "Tex/Walls.utx", 69, {}, {"Floor.Stone", "Tile"});
             t.Add("Maps/DM-A.unr");
             t.Add("Tex/Walls.utx");
         },
         {{K::MissingObject, S::Error, {"DM-A.unr"}}}},
        {"the imports of a sound package are followed",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Voices"});
             WritePackage(t.dir / "Snd/Voices.uax", {"Core", "Lost"});
             t.Add("Maps/DM-A.unr");
             t.Add("Snd/Voices.uax");
         },
         {{K::MissingPackage, S::Error, {"Voices.uax"}}}},
        {"a text file named like a package in the search path is no package",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"EnhancedItems"});
             WriteFile(t.dir / "P/EnhancedItems.u", "8 bytes!");
             t.Add("Maps/DM-A.unr");
         },
         {{K::MissingPackage, S::Error, {"DM-A.unr"}}}},
        {"Unreal's music is missing from a UT99 release, deny entry or not",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Core", "Botpack", "Chizra1"});
             t.doc.AddDeny("chizra1");
             t.doc.SetDenySelect("chizra1", true);
             t.Add("Maps/DM-A.unr");
         },
         {{K::MissingPackage, S::Error, {"DM-A.unr"}}}},
        {"and Unreal's own in an Unreal release",
         [](SProject& t) {
             WritePackage(t.dir / "Maps/DM-A.unr", {"Core", "Chizra1"}, 61);
             t.Add("Maps/DM-A.unr");
         },
         {},
         EGame::Unreal},
        {"a stock map in the release",
         [](SProject& t) {
             WriteObjects(t.dir / "Maps/CTF-Face.unr", 68, {}, {}, kStockGuid);
             t.Add("Maps/CTF-Face.unr");
         },
         {{K::GamePackage, S::Warning, {"CTF-Face.unr"}}}},
        {"a copy of the game's Engine shipped holds none of the classes its C++ makes",
         [](SProject& t) {
             WriteObjects(t.dir / "Sys/Engine.u", 69, {}, {});
             WriteObjects(t.dir / "Maps/DM-A.unr", 69, {}, {});
             t.Add("Sys/Engine.u");
             t.Add("Maps/DM-A.unr");
         },
         {{K::GamePackage, S::Warning, {"Engine.u"}}}},
        {"a changed stock map, no game folder: no version known",
         [](SProject& t) {
             WriteObjects(t.dir / "Maps/CTF-Face.unr", 68, {}, {}, kOtherGuid);
             t.Add("Maps/CTF-Face.unr");
         },
         {{K::ModifiedGameFile, S::Warning, {"CTF-Face.unr"}}}},
        {"a changed stock map that differs from the game folder's copy",
         [](SProject& t) {
             WriteGameFolder(t);
             WriteObjects(t.dir / "Maps/CTF-Face.unr", 68, {}, {}, kOtherGuid);
             t.Add("Maps/CTF-Face.unr");
         },
         {{K::ModifiedGameFile, S::Error, {"CTF-Face.unr"}}},
         EGame::UT99,
         true},
        {"a package only the game folder holds: missing, the user has it",
         [](SProject& t) {
             WriteGameFolder(t);
             WriteObjects(t.dir / "Game/Textures/Mine.utx", 69, {}, {"Wall"});
             WriteObjects(t.dir / "Maps/DM-A.unr", 69, {"Mine.Wall"}, {});
             t.Add("Maps/DM-A.unr");
         },
         {{K::MissingPackage, S::Error, {"DM-A.unr"}}},
         EGame::UT99,
         true},
    };
    const CStockData stock = TestStock();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SProject t;
        t.doc.AddFileType(SelectedType("Text", "Suffix .int\nSuffix .ini"));
        c.setUp(t);
        SMcCheckOptions options;
        options.stock = &stock;
        std::optional<SGameInstall> install;
        if (c.gameFolder) {
            install = ReadGameInstall(t.P("Game"));
            ASSERT_TRUE(install);
            options.install = &*install;
        }
        const SMcReleaseCheck check = CheckReleaseOf(t.doc, options);
        EXPECT_EQ(Seen(check.findings), c.expected);
        EXPECT_EQ(check.game, c.game) << check.gameReason;
        for (const SMcFinding& f : check.findings) {
            EXPECT_EQ(f.text.find('\n'), std::string::npos) << f.text;
            if (f.kind == K::MissingPackage) {
                EXPECT_EQ(f.userHasIt, f.location.starts_with(t.P("Game/"))) << f.text;
            }
        }
    }
}

TEST_F(ReleaseCheckTest, MessagesNameTheObjectTheImporterAndThePackage) {
    doc.SetDenySelect("engine", true);
    WriteObjects(dir / "Maps/DM-A.unr", 69, {"Walls.Floor.Tile"}, {});
    WriteObjects(dir / "Maps/DM-B.unr", 69, {"Walls.Floor.Tile"}, {});
    WriteObjects(dir / "Tex/Walls.utx", 69, {}, {"Tile"});
    WritePackage(dir / "Maps/DM-C.unr", {"EnhancedItems"});
    WriteFile(dir / "P/EnhancedItems.u", "8 bytes!");
    for (const char* f : {"Maps/DM-A.unr", "Maps/DM-B.unr", "Tex/Walls.utx", "Maps/DM-C.unr"}) Add(f);
    const std::vector<SMcFinding> findings = CheckRelease(doc);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].text, "EnhancedItems: not found; imported by " + P("Maps/DM-C.unr"));
    EXPECT_EQ(findings[1].text, "Walls.Floor.Tile: the Texture is not in " + P("Tex/Walls.utx") +
                                    "; imported by " + P("Maps/DM-A.unr") + ", " + P("Maps/DM-B.unr") +
                                    " (the game fails to load it)");
    EXPECT_EQ(findings[1].location, P("Tex/Walls.utx"));
    // add's search and deps agree: the text file is passed by, and named.
    doc.SearchPackages();
    EXPECT_FALSE(doc.HasInput(P("P/EnhancedItems.u")));
    const SMcDependencyReport report = FindMissingPackages(doc);
    ASSERT_EQ(report.missing.size(), 1u);
    EXPECT_EQ(report.missing[0].notPackages, std::vector<std::string>{P("P/EnhancedItems.u")});
}
