// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// A redirect folder kept in step with a small game server made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "GeneratedBytes.h"
#include "PackageBuilder.h"
#include "TestSupport.h"
#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "packaging/ServerCheck.h"
#include "packaging/ServerRedirect.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TextBytes;
using testsupport::WriteFile;

// A package of the version importing the packages named, with a body that
// compresses.
std::string Package(std::uint16_t version, const std::vector<std::string>& imports, int seed,
                    std::uint32_t flags = 0) {
    // Build the package from the imports in the order given, then append the seeded text, so two
    // calls that differ only in seed have the same imports and flags but other bytes.
    testsupport::PackageBuilder b(version);
    b.SetPackageFlags(flags);
    b.Name("None");
    for (const std::string& name : imports) b.ImportPackage(name);
    return b.Build() + TextBytes(20000, seed);
}

// Gives each package as "MyTex.utx (imported by DM-Custom.unr)", so one comparison checks which
// packages were chosen, why, and in what order.
std::vector<std::string> Names(const SMcServerSet& set) {
    std::vector<std::string> names;
    for (const SMcServerPackage& p : set.packages) names.push_back(p.nameExt + " (" + p.reason + ")");
    return names;
}

// Holds a server folder, the stock names of both games and a redirect folder, all private to one
// test. A test changes files on disk and then calls Sync(Choose(root)): Choose reads the install
// again, so the new set reflects the change, while the redirect folder carries over from one Sync
// to the next.
class ServerRedirectTest : public ::testing::Test {
protected:
    ServerRedirectTest() {
        // Stock names are given in lower case and without extension, while the servers hold
        // Botpack.u, DM-Deck16][.unr and XGame.u; the tests expect these files to be left out all
        // the same.
        for (EGame game : {EGame::UT99, EGame::UT2004}) stock.Of(game).AddName("core");
        stock.Of(EGame::UT99).AddName("botpack");
        stock.Of(EGame::UT99).AddName("dm-deck16][");
        stock.Of(EGame::UT2004).AddName("xgame");
        stock.Of(EGame::UT2004).AddName("dm-rankin");
    }

    // A UT99 server: a custom map importing a texture package, the game's
    // own package and a package named only in ServerActors; a ServerPackages
    // mod, a server-side-only one and one that does not exist.
    fs::path Ut99Server() {
        const fs::path root = dir / "ut99";
        // IpDrv has neither a file here nor a stock entry, yet the tests expect no report of it as
        // missing. MyMod is named in both lists and has to count as a client package, unlike
        // AdminTool.
        WriteFile(root / "System/UnrealTournament.ini",
                  "[Engine.GameEngine]\n"
                  "ServerActors=IpDrv.UdpBeacon\n"
                  "ServerActors=AdminTool.Spy\n"
                  "ServerActors=MyMod.Mutator\n"
                  "ServerPackages=Botpack\n"
                  "ServerPackages=MyMod\n"
                  "ServerPackages=Secret\n"
                  "ServerPackages=Ghost\n"
                  "\n[Core.System]\n"
                  "Paths=../System/*.u\nPaths=../Maps/*.unr\nPaths=../Textures/*.utx\n");
        WriteFile(root / "Maps/DM-Custom.unr", Package(69, {"Core", "Botpack", "MyTex", "AdminTool"}, 1));
        WriteFile(root / "Maps/DM-Deck16][.unr", Package(69, {"Botpack"}, 2));
        WriteFile(root / "Textures/MyTex.utx", Package(69, {"Core"}, 3));
        WriteFile(root / "System/Botpack.u", Package(69, {"Core"}, 4));
        // Importing MyTex here as well as in the map keeps the texture package needed after a test
        // deletes the map.
        WriteFile(root / "System/MyMod.u", Package(69, {"Core", "MyTex"}, 5));
        // The flag is the only thing that sets this package apart from MyMod: ServerPackages names
        // both, but this one has to end up in serverOnly.
        WriteFile(root / "System/Secret.u", Package(69, {"Core"}, 6, 0x0004));
        WriteFile(root / "System/AdminTool.u", Package(69, {"Core"}, 7));
        return root;
    }

    // A failed read is recorded as a test failure and gives an empty set, so the missing install
    // is not dereferenced and the caller's own checks still run.
    SMcServerSet Choose(const fs::path& root) {
        const auto install = ReadGameInstall(root.string());
        EXPECT_TRUE(install);
        return install ? ChooseServerPackages(*install, stock) : SMcServerSet{};
    }

    // Creates the redirect folder before the run, even for a dry run, so a test may ask whether it
    // is empty. Without arguments it writes for real and leaves stale files in place.
    SMcServerResult Sync(const SMcServerSet& set, bool prune = false, bool dryRun = false) {
        SMcServerOptions options;
        options.redirect.folder = out.string();
        options.redirect.threads = 1;
        options.prune = prune;
        options.dryRun = dryRun;
        fs::create_directories(out);
        return SyncServerRedirect(set, options, notification);
    }

    // action:name for each step.
    static std::vector<std::string> Steps(const SMcServerResult& result) {
        // Only the file name of the output is kept, as the temporary folder in front of it is not
        // known to the expected lists: "write:MyMod.u.uz".
        std::vector<std::string> steps;
        for (const SMcServerStep& s : result.steps)
            steps.push_back(std::string(ServerActionName(s.action)) + ":" +
                            fs::path(s.output).filename().string());
        return steps;
    }

    testsupport::TempDir dir;
    // Built from dir, so dir has to stay declared above it: members are initialised in the order
    // of their declaration.
    fs::path out = dir / "redirect";
    CStockData stock;
    CZipNotification notification;
};

TEST_F(ServerRedirectTest, ChoosesWhatClientsDownload) {
    const SMcServerSet set = Choose(Ut99Server());
    EXPECT_EQ(set.install.game, EGame::UT99);
    // Maps come first, each followed by what it brings in, then the ServerPackages. Of the four
    // imports of DM-Custom.unr only MyTex is left: Core and Botpack are stock and AdminTool is for
    // the server only.
    EXPECT_EQ(Names(set),
              (std::vector<std::string>{"DM-Custom.unr (map)", "MyTex.utx (imported by DM-Custom.unr)",
                                        "MyMod.u (ServerPackages)"}));
    ASSERT_EQ(set.missing.size(), 1u);
    EXPECT_EQ(set.missing[0].package, "Ghost");
    EXPECT_EQ(set.missing[0].referrer, "ServerPackages");
    ASSERT_EQ(set.serverOnly.size(), 2u);
    EXPECT_EQ(set.serverOnly[0], "AdminTool");
    // The two entries differ in form: AdminTool is a bare package name, while Secret is given as a
    // path, so only its file name is compared.
    EXPECT_EQ(fs::path(set.serverOnly[1]).filename(), "Secret.u");

    const fs::path root = dir / "ut2004";
    WriteFile(root / "System/UT2004.ini",
              "[Engine.GameEngine]\nServerPackages=XGame\nServerPackages=Skins\n"
              "\n[Core.System]\nPaths=../System/*.u\nPaths=../Maps/*.ut2\nPaths=../Textures/*.utx\n");
    // A stock map is left out like a stock package, although it lies in the same folder as the
    // custom CTF-New.ut2.
    WriteFile(root / "Maps/DM-Rankin.ut2", Package(128, {"XGame"}, 8));
    WriteFile(root / "Maps/CTF-New.ut2", Package(128, {"XGame", "NewTex"}, 9));
    WriteFile(root / "Textures/NewTex.utx", Package(128, {"Core"}, 10));
    WriteFile(root / "System/XGame.u", Package(128, {"Core"}, 11));
    WriteFile(root / "System/Skins.u", Package(128, {"Core"}, 12));
    const SMcServerSet set2004 = Choose(root);
    EXPECT_EQ(set2004.install.game, EGame::UT2004);
    EXPECT_EQ(Names(set2004),
              (std::vector<std::string>{"CTF-New.ut2 (map)", "NewTex.utx (imported by CTF-New.ut2)",
                                        "Skins.u (ServerPackages)"}));
    // The game of the set decides the suffix of the output: .uz2 here, .uz for the UT99 server in
    // the next test.
    const SMcServerResult result = Sync(set2004);
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_EQ(Steps(result), (std::vector<std::string>{"write:CTF-New.ut2.uz2", "write:NewTex.utx.uz2",
                                                       "write:Skins.u.uz2"}));
}

// Each stage starts from the redirect folder the stage before left behind, so the stages can't be
// reordered or taken out one by one.
TEST_F(ServerRedirectTest, KeepsTheFolderInStep) {
    const fs::path root = Ut99Server();
    // A dry run plans and changes nothing.
    SMcServerResult result = Sync(Choose(root), false, true);
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_EQ(Steps(result),
              (std::vector<std::string>{"write:DM-Custom.unr.uz", "write:MyTex.utx.uz", "write:MyMod.u.uz"}));
    // This covers the state file too: a dry run must not leave one, or the next run would start
    // from a record of files that were not written.
    EXPECT_TRUE(fs::is_empty(out));

    result = Sync(Choose(root));
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_EQ(result.written.size(), 3u);
    ASSERT_TRUE(fs::exists(out / kServerStateName));
    const auto timeOf = [&](const char* name) { return fs::last_write_time(out / name); };
    // Time and bytes are noted after the first real run; compared again after the third, they show
    // that a kept file was not rewritten with equal content.
    const auto mapTime = timeOf("DM-Custom.unr.uz");
    const std::string mapBytes = ReadFile(out / "DM-Custom.unr.uz");

    // Nothing changed: nothing written.
    result = Sync(Choose(root));
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_EQ(Steps(result),
              (std::vector<std::string>{"keep:DM-Custom.unr.uz", "keep:MyTex.utx.uz", "keep:MyMod.u.uz"}));
    EXPECT_TRUE(result.written.empty());

    // A package touched without a change is kept; one changed under its own
    // name and a compressed file someone deleted are written again.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fs::last_write_time(root / "System/MyMod.u", fs::file_time_type::clock::now());
    // Seed 30 in place of 3 changes the content and leaves name, version and imports as they were.
    WriteFile(root / "Textures/MyTex.utx", Package(69, {"Core"}, 30));
    fs::remove(out / "MyMod.u.uz");
    // No package of the server has this name, so the file appears in no step and has to survive
    // the pruning below.
    WriteFile(out / "Other.u.uz", "someone else's");
    result = Sync(Choose(root));
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_EQ(Steps(result),
              (std::vector<std::string>{"keep:DM-Custom.unr.uz", "write:MyTex.utx.uz", "write:MyMod.u.uz"}));
    EXPECT_EQ(result.steps[1].why, "changed");
    // MyMod.u has a new time as well, but the reason given is that its compressed file is gone.
    EXPECT_EQ(result.steps[2].why, "missing");
    EXPECT_EQ(timeOf("DM-Custom.unr.uz"), mapTime);
    EXPECT_EQ(ReadFile(out / "DM-Custom.unr.uz"), mapBytes);

    // The map leaves the server: stale until --prune, which removes only it.
    fs::remove(root / "Maps/DM-Custom.unr");
    result = Sync(Choose(root));
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_EQ(Steps(result),
              (std::vector<std::string>{"keep:MyMod.u.uz", "keep:MyTex.utx.uz", "stale:DM-Custom.unr.uz"}));
    EXPECT_TRUE(fs::exists(out / "DM-Custom.unr.uz"));
    // Pruning in a dry run plans the removal as the last step but leaves the file where it is.
    result = Sync(Choose(root), true, true);
    EXPECT_EQ(result.steps.back().action, EMcServerAction::Remove);
    EXPECT_TRUE(fs::exists(out / "DM-Custom.unr.uz"));
    result = Sync(Choose(root), true);
    ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
    EXPECT_FALSE(fs::exists(out / "DM-Custom.unr.uz"));
    EXPECT_TRUE(fs::exists(out / "Other.u.uz"));
    // Once removed, the file is forgotten: a second pruning has no step for it.
    result = Sync(Choose(root), true);
    EXPECT_EQ(Steps(result), (std::vector<std::string>{"keep:MyMod.u.uz", "keep:MyTex.utx.uz"}));

    // A file of a new package's name that this program did not write.
    WriteFile(root / "Maps/DM-Third.unr", Package(69, {"Core"}, 40));
    WriteFile(out / "DM-Third.unr.uz", "by hand");
    result = Sync(Choose(root));
    ASSERT_FALSE(result.Ok());
    EXPECT_NE(std::string_view(result.error->GetMessage()).find("not written by this program"),
              std::string::npos)
        << result.error->GetMessage();
    EXPECT_EQ(ReadFile(out / "DM-Third.unr.uz"), "by hand");
}

TEST_F(ServerRedirectTest, TheCheckFindsWhatFailsForClients) {
    const fs::path root = Ut99Server();
    SStockFile botpack;
    botpack.path = "System/Botpack.u";
    // This hash is not that of the Botpack.u the server holds, which makes the check report
    // modifiedGameFile.
    botpack.sha1 = std::string(40, '0');
    stock.Of(EGame::UT99).AddFile(botpack);
    // The redirect has to be filled first: the compressed sizes and the stale file expected below
    // come from this run.
    ASSERT_TRUE(Sync(Choose(root)).Ok());
    WriteFile(out / "Notes.txt", "mine");
    const auto install = ReadGameInstall(root.string());
    ASSERT_TRUE(install);

    // Every client downloads the ServerPackages that clients may have
    // (not the game's own, not the server-side only) and what they import,
    // whatever the map.
    const SMcServerCheck before = CheckServer(*install, stock, testsupport::CliPath().string(), out.string());
    ASSERT_EQ(before.serverPackages.packages.size(), 2u);
    EXPECT_EQ(fs::path(before.serverPackages.packages[0].path).filename(), "MyMod.u");
    EXPECT_EQ(before.serverPackages.packages[0].compressed, fs::file_size(out / "MyMod.u.uz"));
    EXPECT_EQ(fs::path(before.serverPackages.packages[1].path).filename(), "MyTex.utx");

    // The install read earlier is used again, so the check has to notice by itself that the file
    // is gone. MyMod then turns from a download into a missing package, and its compressed file
    // into a stale one.
    fs::remove(root / "System/MyMod.u");
    const SMcServerCheck check = CheckServer(*install, stock, testsupport::CliPath().string(), out.string());
    std::vector<std::string> findings;
    // A finding is shown by its package, or by its file name when it has no package, as with
    // Notes.txt.
    for (const SMcServerFinding& f : check.findings)
        findings.push_back(std::string(SeverityName(f.severity)) + " " + f.kind + " " +
                           (f.package.empty() ? fs::path(f.file).filename().string() : f.package));
    EXPECT_EQ(findings, (std::vector<std::string>{
                            // Named only in ServerActors: clients never get it.
                            "error missingPackage AdminTool",
                            "error missingServerPackage MyMod",
                            "error missingServerPackage Ghost",
                            "error modifiedGameFile Botpack.u",
                            "warning staleRedirectFile MyMod.u.uz",
                            "warning foreignRedirectFile Notes.txt",
                        }));
    // MyTex was in this list only as an import of MyMod, so it leaves with it; the map still
    // brings it in below.
    EXPECT_TRUE(check.serverPackages.packages.empty());
    ASSERT_EQ(check.maps.size(), 1u);
    const SMcMapDownload& map = check.maps[0];
    ASSERT_EQ(map.packages.size(), 2u);
    EXPECT_EQ(fs::path(map.packages[1].path).filename(), "MyTex.utx");
    EXPECT_EQ(map.packages[1].compressed, fs::file_size(out / "MyTex.utx.uz"));
}

}  // namespace
