// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The release recipes: what each kind refuses, what it asks and how the
// answers decide, and what the container table makes of an output's name.
#include <gtest/gtest.h>

#include "GeneratedBytes.h"
#include "PackageBuilder.h"
#include "ReleaseTestKit.h"
#include "foundation/Error.h"
#include "packaging/ReleaseRecipe.h"

using releasetest::AddInput;
using releasetest::AddType;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

namespace fs = std::filesystem;

// Answers as told and keeps what was asked.
class CScriptedQueries final : public IReleaseQueries {
public:
    // Notes the path before answering, so a test can see that a question was asked even when the
    // answer is no.
    bool ReplaceExisting(const std::string& path, const std::string&) override {
        replaceAsked.push_back(path);
        return replace;
    }
    bool WriteDespiteFindings(const std::vector<SMcFinding>& findings, bool hasErrors) override {
        // Keeps only how many findings came with each question; the length of this list is the
        // number of times it was asked.
        findingsAsked.push_back(findings.size());
        askedWithErrors = hasErrors;
        return writeDespite;
    }

    // Both answers are no by default, so after queries = {} a recipe gets a yes only where the
    // test sets one.
    bool replace = false;
    bool writeDespite = false;
    std::vector<std::string> replaceAsked;
    std::vector<std::size_t> findingsAsked;
    bool askedWithErrors = false;
};

// The suffix is empty for the redirect kind, whose output is a folder and not one archive.
struct SKind {
    EMcReleaseKind kind;
    const char* suffix;  // of an output it writes
};
// The kinds whose output is one file. The fixture and the refusal test build one file per suffix
// from this list, which the redirect kind has no use for.
constexpr SKind kArchiveKinds[] = {
    {EMcReleaseKind::Zip, ".zip"}, {EMcReleaseKind::GZip, ".tgz"}, {EMcReleaseKind::Umod, ".umod"}};
constexpr SKind kAllKinds[] = {{EMcReleaseKind::Zip, ".zip"},
                               {EMcReleaseKind::GZip, ".tgz"},
                               {EMcReleaseKind::Umod, ".umod"},
                               {EMcReleaseKind::Redirect, ""}};

// The project holds one package, Code.u, and one old archive per archive kind. Output gives the
// path handed to SetOutput and Written the file that appears; the two differ only for the redirect
// kind.
class ReleaseRecipeTest : public ::testing::Test {
protected:
    ReleaseRecipeTest() {
        releasetest::AddStandardTypes(doc);
        // A package worth compressing.
        testsupport::PackageBuilder code(69);
        // Version 69 makes the redirect job choose .uz, which is why Written expects Code.u.uz.
        code.Name("None");
        AddInput(doc, dir / "in/Code.u", code.Build() + testsupport::TextBytes(20000, 1));
        // Gives every archive kind an input with its own suffix, such as in/old.zip, so that each
        // can be asked to write over an input. The added type covers the suffix.
        for (const SKind& k : kArchiveKinds) {
            AddType(doc, std::string("Old") + k.suffix, k.suffix, "Help");
            AddInput(doc, dir / (std::string("in/old") + k.suffix), "an older release");
        }
        fs::create_directories(dir / "out");
    }
    // Where a release of the kind goes: an archive in dir, or the folder out.
    std::string Output(const SKind& k, const std::string& base = "new") const {
        // The base name has no effect for the redirect kind, which always gets the folder.
        return k.kind == EMcReleaseKind::Redirect ? (dir / "out").string()
                                                  : (dir / (base + k.suffix)).string();
    }
    // The one file a release of the kind writes.
    std::string Written(const SKind& k) const {
        return k.kind == EMcReleaseKind::Redirect ? (dir / "out/Code.u.uz").string() : Output(k);
    }
    // The error a refused output ends in, or "" when it was taken.
    std::string Refusal(CReleaseRecipe& recipe, const std::string& output) {
        // The return value is dropped, so a no from the query also gives "". Tests that need to
        // tell the two apart look at replaceAsked or Output.
        try {
            recipe.SetOutput(output, queries);
        } catch (const CError& e) {
            return e.GetMessage();
        }
        return "";
    }

    TempDir dir;
    CMcDoc doc;
    CScriptedQueries queries;
};

// Every output here must be refused by an error before any question. Each archive kind gets a
// project file, a folder, a device and an alias of an input, all with its own suffix, so that the
// extension is not what fails them.
TEST_F(ReleaseRecipeTest, OutputsARecipeRefusesWithoutAsking) {
    for (const SKind& k : kArchiveKinds) {
        const std::string sfx = k.suffix;
        WriteFile(dir / ("project" + sfx), "the project");
        fs::create_directory(dir / ("folder" + sfx));
        // The link leads to something that exists but is no regular file.
        fs::create_symlink("/dev/null", dir / ("device" + sfx));
        // A relative target is resolved from the folder of the link, so alias.tgz leads to
        // in/old.tgz, which is an input.
        fs::create_symlink("in/old" + sfx, dir / ("alias" + sfx));
    }
    // Takes the place of the one file the redirect job would write, so the folder out is refused
    // although it is a folder itself.
    fs::create_directory(dir / "out/Code.u.uz");
    WriteFile(dir / "file", "no folder");
    // IN/OLD.ZIP does not exist where file names are case-sensitive, so only a comparison of names
    // ignoring case finds it. The alias has a different name and is found only as the same file.
    const struct {
        EMcReleaseKind kind;
        std::string output;
        std::string reason;
    } cases[] = {
        {EMcReleaseKind::Zip, "project.zip", "This is the project file"},
        {EMcReleaseKind::GZip, "project.tgz", "This is the project file"},
        {EMcReleaseKind::Umod, "project.umod", "This is the project file"},
        // The same name ignoring case, or the same file under another name.
        {EMcReleaseKind::Zip, "IN/OLD.ZIP", "This is an input of the project"},
        {EMcReleaseKind::GZip, "alias.tgz", "This is an input of the project"},
        {EMcReleaseKind::Umod, "in/old.umod", "This is an input of the project"},
        {EMcReleaseKind::Zip, "folder.zip", "Is a directory"},
        {EMcReleaseKind::GZip, "device.tgz", "Not a regular file"},
        {EMcReleaseKind::Umod, "device.umod", "Not a regular file"},
        {EMcReleaseKind::Zip, "new.tar", "Wrong extension: zip writes .zip"},
        {EMcReleaseKind::GZip, "new.zip", "Wrong extension: gzip writes .tar.gz, .tgz or .tar"},
        {EMcReleaseKind::Umod, "new.tgz",
         "Wrong extension: umod writes .umod.zip, .ut2mod.zip, .umod.gz, .ut2mod.gz, .umod or .ut2mod"},
        {EMcReleaseKind::Redirect, "file", "Not a directory"},
        {EMcReleaseKind::Redirect, "out", "Is a directory"},  // what Code.u.uz is there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        CReleaseRecipe recipe(doc, c.kind);
        // The project file takes the extension of the output, so project.zip is tested against
        // itself. For the other rows it is a different path and does not get in the way: new.tar
        // goes with project.tar.
        recipe.SetProjectFile((dir / ("project" + fs::path(c.output).extension().string())).string());
        const std::string message = Refusal(recipe, (dir / c.output).string());
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        // A refused output is not kept in the recipe.
        EXPECT_TRUE(recipe.Output().empty());
    }
    for (EMcReleaseKind kind : {EMcReleaseKind::Zip, EMcReleaseKind::Redirect}) {
        CReleaseRecipe recipe(doc, kind);
        // Passed without the folder in front, since the bare dash is what gets refused, for an
        // archive and for the redirect folder alike.
        EXPECT_NE(Refusal(recipe, "-").find("\"-\" is no file name here"), std::string::npos);
    }
    // None of the refusals above asked a question, set the archive file of the document or changed
    // the input that an output pointed at.
    EXPECT_TRUE(queries.replaceAsked.empty());
    EXPECT_TRUE(doc.GetArchiveFile().IsEmpty());
    EXPECT_EQ(ReadFile(dir / "in/old.zip"), "an older release");
}

TEST_F(ReleaseRecipeTest, AFileThereIsReplacedOnlyWhenTheQuerySaysSo) {
    for (const SKind& k : kAllKinds) {
        for (const bool replace : {false, true}) {
            SCOPED_TRACE(std::string(ReleaseKindName(k.kind)) + (replace ? " replace" : " keep"));
            // The old file lies where the job will really write: for the redirect kind that is
            // out/Code.u.uz, although SetOutput is given only out.
            WriteFile(Written(k), "old");
            queries = {};
            queries.replace = replace;
            CReleaseRecipe recipe(doc, k.kind);
            // SetOutput returns the answer of the query: false means the output was not taken, and
            // no exception is thrown for it.
            EXPECT_EQ(recipe.SetOutput(Output(k), queries), replace);
            // Asked exactly once, with the path of the file at stake and not the folder of a
            // redirect.
            EXPECT_EQ(queries.replaceAsked, std::vector<std::string>{Written(k)});
            if (!replace) {
                EXPECT_EQ(ReadFile(Written(k)), "old");
                continue;
            }
            const SMcRecipeResult result = recipe.Run(nullptr);
            ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
            EXPECT_NE(ReadFile(Written(k)), "old");
            // The outcome is in a different part of the result for each sort of job. The redirect
            // writes one file, as Code.u is the only package among the inputs.
            if (k.kind == EMcReleaseKind::Redirect) {
                EXPECT_EQ(RedirectTotals(result.redirect).written, 1u);
            } else {
                EXPECT_GT(result.archive.entries, 0u);
                EXPECT_EQ(result.archive.outputBytes, fs::file_size(Written(k)));
            }
        }
    }
}

TEST_F(ReleaseRecipeTest, FindingsWithErrorsWriteOnlyWhenTheQuerySaysSo) {
    const fs::path gone = dir / "in/Shot.jpg";
    AddInput(doc, gone, "picture");
    // The input is added while the file exists and then loses it, which gives every kind of
    // release a finding that counts as an error.
    fs::remove(gone);
    for (const SKind& k : kAllKinds) {
        for (const bool write : {false, true}) {
            SCOPED_TRACE(std::string(ReleaseKindName(k.kind)) + (write ? " write" : " refuse"));
            // With nothing at the output SetOutput has no question to ask; the reset answers below
            // would say no to a replacement. Removing a file that is not there is no error.
            fs::remove(Written(k));
            queries = {};
            queries.writeDespite = write;
            CReleaseRecipe recipe(doc, k.kind);
            // Returns the answer of the query. All findings are put in one question, and the flag
            // tells that errors are among them.
            EXPECT_EQ(recipe.AcceptFindings(queries), write);
            ASSERT_EQ(queries.findingsAsked.size(), 1u);
            EXPECT_TRUE(queries.askedWithErrors);
            if (!write) continue;
            ASSERT_TRUE(recipe.SetOutput(Output(k), queries));
            const SMcRecipeResult result = recipe.Run(nullptr);
            // The missing input is left out; the findings come with the outcome.
            ASSERT_TRUE(result.Ok()) << result.error->GetMessage();
            EXPECT_TRUE(fs::exists(Written(k)));
            // Accepting the findings does not drop them: the result of the run still carries them.
            EXPECT_FALSE(result.findings.empty());
        }
    }
    // Without findings nothing is asked.
    doc.RemoveInput(gone.string());
    // The answer is set to no again, so the true below can only mean that the question was not
    // needed.
    queries = {};
    CReleaseRecipe recipe(doc, EMcReleaseKind::Zip);
    EXPECT_TRUE(recipe.AcceptFindings(queries));
    EXPECT_TRUE(queries.findingsAsked.empty());
}

// The longest fitting suffix matters: c.tar.gz sets 0 and a.tar sets 1, d.umod.zip sets 0 and
// f.ut2mod sets 2. Case is ignored, as b.TGZ shows.
TEST_F(ReleaseRecipeTest, TheOutputsSuffixChoosesTheContainer) {
    const struct {
        EMcReleaseKind kind;
        const char* name;
        int setting;  // GZip compression or UMOD archiving
    } cases[] = {
        {EMcReleaseKind::GZip, "a.tar", 1},       {EMcReleaseKind::GZip, "b.TGZ", 0},
        {EMcReleaseKind::GZip, "c.tar.gz", 0},    {EMcReleaseKind::Umod, "d.umod.zip", 0},
        {EMcReleaseKind::Umod, "e.ut2mod.gz", 1}, {EMcReleaseKind::Umod, "f.ut2mod", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 5 is none of the expected settings, so a case passes only if SetOutput stored the value
        // itself.
        doc.SetGZipCompressMode(5);
        doc.SetUmodArchive(5);
        CReleaseRecipe recipe(doc, c.kind);
        ASSERT_TRUE(recipe.SetOutput((dir / c.name).string(), queries));
        // Only the setting that belongs to the kind is compared.
        EXPECT_EQ(c.kind == EMcReleaseKind::GZip ? doc.GetGZipCompressMode() : doc.GetUmodArchive(), c.setting);
        EXPECT_EQ(doc.GetArchiveFile().GetPath(), (dir / c.name).string());
    }
    // The save dialog's masks read the same table.
    doc.SetGZipCompressMode(1);
    EXPECT_EQ(ReleaseSaveMask(doc, EMcReleaseKind::GZip), "*.tar");
    doc.SetUmodArchive(0);
    EXPECT_EQ(ReleaseSaveMask(doc, EMcReleaseKind::Umod), "*.umod.zip");
    // No container has the setting 3, so there is no mask to offer and the result is empty.
    doc.SetUmodArchive(3);
    EXPECT_EQ(ReleaseSaveMask(doc, EMcReleaseKind::Umod), std::nullopt);
}

}  // namespace
