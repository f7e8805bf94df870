// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli info, run as the built program: the text views of a small
// package, the JSON document, failures, and every corpus file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DocumentedJson.h"
#include "PackageBuilder.h"
#include "TestSupport.h"

using namespace testsupport;
using nlohmann::json;

namespace {

std::string Info(const std::string& args, int* exitCode = nullptr) {
    CommandResult r = RunCommand(ShellQuote(CliPath().string()) + " info " + args);
    if (exitCode) *exitCode = r.exitCode;
    return r.out;
}

// A texture package with one texture in it.
std::string WriteTiny(const TempDir& dir) {
    PackageBuilder b(69);
    b.SetPackageFlags(0x8005);
    b.AddName("None", 0x04070010);
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t texture = b.ImportClass("Texture", engine);
    b.Export(ExportSpec::Of(texture, "Wall", "data").Flags(0x000F0004));
    const std::string path = (dir / "tiny.utx").string();
    b.WriteTo(path);
    return path;
}

}  // namespace

TEST(InfoCommand, PrintsEveryViewOfAPackage) {
    TempDir dir;
    const std::string path = WriteTiny(dir);
    int exitCode = -1;
    const std::string out = Info(ShellQuote(path), &exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::string expected =
        "== " + path +
        "\n"
        "Package\n"
        "  Package Version: 69\n"
        "  Licensee Mode: 0\n"
        "  Package Flags: 00008005\n"
        "  Allow Download: true\n"
        "  Client Optional: false\n"
        "  Server Side Only: true\n"
        "  Broken Links: false\n"
        "  Unsecure: false\n"
        "  Need: true\n"
        "  Signature: 9E2A83C1\n"
        "  GUID: 101112131415161718191A1B1C1D1E1F\n"
        "  Name Count: 7\n"
        "  Name Offset: 64\n"
        "  Export Count: 1\n"
        "  Export Offset: 161\n"
        "  Import Count: 2\n"
        "  Import Offset: 143\n"
        "Names (7)\n"
        "   Index  Name                              Ta Ur Pb Ti Te Sm Tg Nl Hn Eo Sf Rn Su Sc Es Tr Pl   "
        "Lc Ls Le Sa Nc Ns Ne De Np Ns Na Ma Es Dp Ds Dd\n"
        "       0  None                                           *                                        "
        "*  *  *                       *\n"
        "       1  Core\n"
        "       2  Package\n"
        "       3  Engine\n"
        "       4  Class\n"
        "       5  Texture\n"
        "       6  Wall\n"
        "Exports (1)\n"
        "  Index  Name / Class / Super / Package / Flags / Serial Size / Serial Offset\n"
        "       0  Wall / Texture / 00000000 / 00000000 / 000F0004 / 4 / 157\n"
        "Imports (2)\n"
        "  Index  Class Package / Class Name / Package / Object Name\n"
        "       0  Core / Package / (none) / Engine\n"
        "       1  Core / Class / Engine / Texture\n"
        "Packages (1)\n"
        "  Engine\n";
    EXPECT_EQ(out, expected);
}

TEST(InfoCommand, JsonHoldsTheSameAndReportsFailuresPerFile) {
    TempDir dir;
    const std::string path = WriteTiny(dir);
    const std::string text = (dir / "readme.txt").string();
    WriteFile(text, "not a package at all");
    int exitCode = -1;
    const json output = json::parse(Info("--json " + ShellQuote(path) + " " + ShellQuote(text), &exitCode));
    EXPECT_EQ(exitCode, 1);
    ExpectDocumentedKeys("info", output);
    const json& doc = output["files"];
    ASSERT_EQ(doc.size(), 2u);

    const json& package = doc[0];
    EXPECT_EQ(package["file"], path);
    EXPECT_TRUE(package["error"].is_null());
    const json& header = package["header"];
    EXPECT_EQ(header.size(), 17u);
    EXPECT_EQ(header["packageVersion"], 69);
    EXPECT_EQ(header["packageFlags"], "00008005");
    EXPECT_EQ(header["serverSideOnly"], true);
    EXPECT_EQ(header["exportOffset"], 161);
    EXPECT_EQ(package["names"][0], (json{{"name", "None"}, {"flags", "04070010"}}));
    EXPECT_EQ(package["exports"][0], (json{{"name", "Wall"},
                                           {"class", "Texture"},
                                           {"super", 0},
                                           {"package", 0},
                                           {"flags", "000F0004"},
                                           {"serialSize", 4},
                                           {"serialOffset", 157}}));
    EXPECT_EQ(package["imports"][1],
              (json{{"classPackage", "Core"}, {"className", "Class"}, {"package", "Engine"}, {"objectName", "Texture"}}));
    EXPECT_EQ(package["packages"], json::array({"Engine"}));

    // A file that cannot be read: the innermost reason, every view null.
    EXPECT_EQ(doc[1], (json{{"file", text},
                            {"error", "Not an Unreal package"},
                            {"header", nullptr},
                            {"names", nullptr},
                            {"exports", nullptr},
                            {"imports", nullptr},
                            {"packages", nullptr},
                            {"level", nullptr}}));

    // 8-bit names become UTF-8.
    PackageBuilder latin(61);
    latin.AddName("Caf\xC9");
    const std::string latinPath = (dir / "latin.u").string();
    latin.WriteTo(latinPath);
    EXPECT_EQ(json::parse(Info("--json " + ShellQuote(latinPath)))["files"][0]["names"][0]["name"],
              "Caf\xC3\x89");
}

// FILE "-": a package on standard input, reported as such.
TEST(InfoCommand, DashReadsStandardInput) {
    TempDir dir;
    const std::string path = WriteTiny(dir);
    const std::string text = (dir / "readme.txt").string();
    WriteFile(text, "not a package at all");
    std::string expected = Info(ShellQuote(path));
    expected.replace(0, 3 + path.size(), "== -");
    int exitCode = -1;
    EXPECT_EQ(Info("- < " + ShellQuote(path), &exitCode), expected);
    EXPECT_EQ(exitCode, 0);

    const CommandResult failed = RunCommand(ShellQuote(CliPath().string()) + " info - < " + ShellQuote(text));
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.err, "modcrate-cli info: standard input: Not an Unreal package\n");
    const json output = json::parse(Info("--json - " + ShellQuote(path) + " < " + ShellQuote(text)));
    EXPECT_EQ(output["files"][0]["file"], "-");
    EXPECT_EQ(output["files"][0]["error"], "Not an Unreal package");
    EXPECT_EQ(output["files"][1]["error"], nullptr);
}

TEST(InfoCommand, ReadsEveryCorpusFile) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    std::string args = "--json";
    for (const fs::path& p : CorpusFiles()) args += " " + ShellQuote(p.string());
    const json doc = json::parse(Info(args))["files"];
    ASSERT_EQ(doc.size(), CorpusFiles().size());
    for (const json& file : doc) {
        const std::string name = file["file"];
        if (!file["error"].is_null()) {
            EXPECT_NE(file["error"].get<std::string>().find("Not an Unreal package"), std::string::npos) << name;
            continue;
        }
        EXPECT_EQ(file["names"].size(), file["header"]["nameCount"]) << name;
        EXPECT_EQ(file["exports"].size(), file["header"]["exportCount"]) << name;
        EXPECT_EQ(file["imports"].size(), file["header"]["importCount"]) << name;
    }
    int exitCode = -1;
    Info(ShellQuote((corpus / "ut2004/Maps/DM-2PP.ut2").string()), &exitCode);
    EXPECT_EQ(exitCode, 0);
}

TEST(InfoCommand, LongNamesKeepTheExportLineWhole) {
    TempDir dir;
    const std::string object(60, 'o');
    const std::string cls(60, 'c');
    PackageBuilder b(69);
    b.AddName("None", 0);
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t klass = b.ImportClass(cls, engine);
    b.Export(ExportSpec::Of(klass, object, "data").Flags(0x000F0004));
    const std::string path = (dir / "long.u").string();
    b.WriteTo(path);
    const std::string out = Info(ShellQuote(path));
    EXPECT_NE(out.find("       0  " + object + " / " + cls + " / 00000000 / 00000000 / 000F0004 / 4 / "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\nImports (2)\n"), std::string::npos) << out;
}
