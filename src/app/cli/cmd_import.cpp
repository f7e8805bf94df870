// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli import: unpacks someone else's release safely into a folder
// and makes its files the inputs of a project.
#include <filesystem>
#include <optional>
#include <ostream>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "CliText.h"
#include "TerminalProgress.h"
#include "foundation/Error.h"
#include "platform/FileStatus.h"
#include "project/Job.h"
#include "project/McArchiveImport.h"
#include "project/McDoc.h"
#include "project/ReleaseCheck.h"

namespace fs = std::filesystem;

namespace {

int RunImport(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--new", "--progress"}, {"--game"});
    args.Expect(2, 3);
    const std::string& archive = args.Positional()[0];
    const std::string dir = CliAbsolutePath(args.Positional()[1]);
    // Without a project, the folder gets one named after the release.
    const bool named = args.Positional().size() == 3;
    const std::string release = ArchiveReleaseName(archive);
    std::string project =
        named ? CliAbsolutePath(args.Positional()[2]) : (fs::path(dir) / (release + ".mcp")).string();
    if (named && !args.Has("--new") && !CFileStatus::Query(project))
        throw CError::File(project, "No such project (\"modcrate-cli new\" or --new makes one)");

    // The game folder the project's release check compares with.
    std::string gameFolder;
    if (const std::optional<std::string> game = args.Value("--game")) {
        gameFolder = CliAbsolutePath(*game);
        LoadGameKnowledge(ctx.exePath.string(), gameFolder);  // refuses a folder that is no game's
    }

    const CliHoldInterrupts hold;
    std::optional<CMcArchiveImport> staged;
    {
        CMcDoc progressDoc;
        CTerminalProgress view = CTerminalProgress::ForStandardError(args.Has("--progress"));
        // A signal stops the unpacking; nothing then reaches DIR.
        const auto stopOnSignal = [](const std::string&, std::uint64_t, std::uint64_t) {
            CliCheckInterrupt();
        };
        const int started = RunJob(
            progressDoc,
            [&](CMcDoc& d) {
                staged.emplace(d, archive, dir, stopOnSignal);
                return 0;
            },
            kImportJobTitle, &view);
        if (started < 0) throw CError("Cannot start the job");
    }
    CliCheckInterrupt();
    if (!staged) throw CError::File(archive, "Not unpacked");
    // The release's own project file is one of its files, never replaced.
    if (staged->Holds(project)) {
        if (named) throw CError::File(project, "A file of the release: name another project");
        project = (fs::path(dir) / (release + "-import.mcp")).string();
        if (staged->Holds(project)) throw CError::File(project, "A file of the release: name a project");
    }
    CMcDoc doc;
    if (CFileStatus::Query(project)) {
        CliLoadProject(doc, ctx, project);
    } else {
        doc.LoadDefaults(ctx.exePath.string());
        // The release carries its own readme: written again, it is the same.
        doc.SetReadmeText("");
    }
    if (!gameFolder.empty()) doc.SetGameFolder(gameFolder);
    const SMcImportResult result = staged->Commit(doc, [&] { CliSaveProject(doc, project); });

    int status = 0;
    for (const SArchiveItem& item : result.report.items) {
        if (!item.refused) continue;
        ctx.err << "modcrate-cli import: " << CliPrintable(item.name) << ": " << CliPrintable(item.note)
                << "\n";
        status = 1;
    }
    std::size_t added = 0;
    for (const SMcImportedFile& file : result.files) {
        if (file.fileType.empty()) {
            const bool installerData = file.note.starts_with("installer data");
            ctx.err << "modcrate-cli import: " << (installerData ? "note: " : "") << CliPrintable(file.path)
                    << ": not added, " << CliPrintable(file.note) << "\n";
            if (!installerData) status = 1;
            continue;
        }
        ctx.out << "added " << CliPrintable(file.path) << " as " << CliPrintable(file.fileType)
                << (file.checked ? "" : " (unchecked: " + CliPrintable(file.note) + ")") << "\n";
        ++added;
    }
    for (const SArchiveItem& item : result.report.items)
        if (!item.refused && !item.note.empty())
            ctx.err << "modcrate-cli import: note: " << CliPrintable(item.name) << ": "
                    << CliPrintable(item.note) << "\n";
    ctx.out << "Unpacked " << CliPrintable(archive) << " (" << result.report.format << ") into "
            << CliPrintable(dir) << "; " << added << (added == 1 ? " input" : " inputs") << " added to "
            << CliPrintable(project) << "\n";
    return status;
}

CliRegistrar reg{{"import", "ARCHIVE DIR [PROJECT.mcp] [--new] [--game DIR] [--progress]",
                  "Unpack a release safely and make its files the inputs of a project",
                  "Unpacks ARCHIVE (ZIP, 7z, RAR, TAR plain or with gzip, bzip2 or xz, a UMOD\n"
                  "package, also inside a ZIP or gzip file) into DIR and adds every file to\n"
                  "PROJECT.mcp, which defaults to DIR/NAME.mcp after the archive's name (made\n"
                  "when missing; DIR/NAME-import.mcp when the release holds a file of that\n"
                  "name). No package search runs: the project holds what the release holds.\n"
                  "Each file keeps its folder in the archive and its date; a file that no\n"
                  "file type takes is added as \"Other\"; one named like a game's own\n"
                  "package is added unchecked. The manifests of a UMOD package are not\n"
                  "added (a UMOD writes its own); they fill the project's empty UMOD\n"
                  "settings.\n"
                  "\n"
                  "All or nothing: the archive is unpacked beside DIR, and its files move\n"
                  "into DIR together with the saving of the project. Nothing in DIR is\n"
                  "replaced and no link in DIR is followed. A failure at any step, or an\n"
                  "interrupt (SIGINT, SIGTERM, SIGHUP), leaves DIR and the project as they\n"
                  "were.\n"
                  "\n"
                  "Entries with absolute names, names that climb out with \"..\" or hold\n"
                  "control characters, links, devices and encrypted entries are skipped\n"
                  "and reported (exit status 1). A damaged archive, an entry that is not\n"
                  "the size it states, an archive that unpacks to more than 1000 times its\n"
                  "size or holds more than 20000 entries, or a file already in DIR stop the\n"
                  "import before any file is added.\n"
                  "\n"
                  "Options:\n"
                  "  --new       make PROJECT.mcp from the defaults when it does not exist\n"
                  "  --game DIR  make DIR (a game or server folder) the project's game folder,\n"
                  "              which its release check compares with (see lint)\n"
                  "  --progress  draw the progress line even when standard error is not a\n"
                  "              terminal\n",
                  RunImport}};

}  // namespace
