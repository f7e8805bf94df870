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

namespace {

int RunImport(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--new", "--progress"}, {"--game"});
    args.Expect(2, 3);
    const std::string& archive = args.Positional()[0];
    const std::string dir = CliAbsolutePath(args.Positional()[1]);
    // Without a project, the folder gets one named after the release.
    const bool named = args.Positional().size() == 3;
    const std::string project =
        named ? args.Positional()[2] : (std::filesystem::path(dir) / (ArchiveReleaseName(archive) + ".mcp")).string();
    const bool allowNew = args.Has("--new") || (!named && !CFileStatus::Query(project));

    // The game folder the project's release check compares with.
    std::string gameFolder;
    if (const std::optional<std::string> game = args.Value("--game")) {
        gameFolder = CliAbsolutePath(*game);
        LoadGameKnowledge(ctx.exePath.string(), gameFolder);  // refuses a folder that is no game's
    }

    return CliEditProject(ctx, project, allowNew, [&](CMcDoc& doc) {
        if (!gameFolder.empty()) doc.SetGameFolder(gameFolder);
        SMcImportResult result;
        CTerminalProgress view = CTerminalProgress::ForStandardError(args.Has("--progress"));
        // A signal stops the unpacking; nothing then reaches DIR.
        const auto stopOnSignal = [](const std::string&, std::uint64_t, std::uint64_t) { CliCheckInterrupt(); };
        const int started = RunJob(
            doc,
            [&](CMcDoc& d) {
                result = ImportArchive(d, archive, dir, stopOnSignal);
                return 0;
            },
            kImportJobTitle, &view);
        if (started < 0) throw CError("Cannot start the job");
        int status = 0;
        for (const SArchiveItem& item : result.report.items) {
            if (!item.refused) continue;
            ctx.err << "modcrate-cli import: " << CliPrintable(item.name) << ": " << CliPrintable(item.note) << "\n";
            status = 1;
        }
        std::size_t added = 0;
        for (const SMcImportedFile& file : result.files) {
            if (file.fileType.empty()) {
                ctx.err << "modcrate-cli import: " << CliPrintable(file.path) << ": not added, " << file.refusal
                        << "\n";
                status = 1;
                continue;
            }
            ctx.out << "added " << CliPrintable(file.path) << " as " << CliPrintable(file.fileType) << "\n";
            ++added;
        }
        for (const SArchiveItem& item : result.report.items)
            if (!item.refused && !item.note.empty())
                ctx.err << "modcrate-cli import: note: " << CliPrintable(item.name) << ": " << CliPrintable(item.note)
                        << "\n";
        ctx.out << "Unpacked " << CliPrintable(archive) << " (" << result.report.format << ") into "
                << CliPrintable(dir) << "; " << added << (added == 1 ? " input" : " inputs") << " added to "
                << CliPrintable(project) << "\n";
        return status;
    });
}

CliRegistrar reg{
    {"import", "ARCHIVE DIR [PROJECT.mcp] [--new] [--game DIR] [--progress]",
     "Unpack a release safely and make its files the inputs of a project",
     "Unpacks ARCHIVE (ZIP, 7z, RAR, TAR plain or with gzip, bzip2 or xz, a UMOD\n"
     "package, also inside a ZIP or gzip file) into DIR and adds every file that\n"
     "a selected file type recognises to PROJECT.mcp, which defaults to\n"
     "DIR/NAME.mcp after the archive's name (made when missing). No package\n"
     "search runs: the project holds what the release holds.\n"
     "\n"
     "Nothing lands outside DIR and no file in DIR is replaced. Entries with\n"
     "absolute names or names that climb out with \"..\", links, devices and\n"
     "encrypted entries are skipped and reported (exit status 1), as are files\n"
     "that no file type takes. A damaged archive, an entry that is not the size\n"
     "it states, an archive that unpacks to more than 1000 times its size, or a\n"
     "file already in DIR stop the import before any file is added.\n"
     "\n"
     "Options:\n"
     "  --new       make PROJECT.mcp from the defaults when it does not exist\n"
     "  --game DIR  make DIR (a game or server folder) the project's game folder,\n"
     "              which its release check compares with (see lint)\n"
     "  --progress  draw the progress line even when standard error is not a\n"
     "              terminal\n",
     RunImport}};

}  // namespace
