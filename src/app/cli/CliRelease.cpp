// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliRelease.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <utility>

#include "CliCheck.h"
#include "CliGame.h"
#include "CliInterrupts.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "CliStreams.h"
#include "CliText.h"
#include "TerminalProgress.h"
#include "foundation/Error.h"
#include "foundation/TempFiles.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "project/Job.h"
#include "project/McDoc.h"

namespace {

// The device and inode of an existing file.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

void CheckExtension(const SCliRelease& release, const std::string& output) {
    std::string list;
    for (std::size_t i = 0; i < release.extensions.size(); ++i) {
        if (StrEndsNoCase(output, release.extensions[i])) return;
        list += std::string(i == 0                               ? ""
                            : i + 1 == release.extensions.size() ? " or "
                                                                 : ", ") +
                release.extensions[i];
    }
    throw CError(output, std::string("Wrong extension: ") + release.command + " writes " + list);
}

// Refuses an output that the release must not replace.
void CheckOutput(const CMcDoc& doc, const std::string& project, const std::string& output, bool force) {
    // The same file by name (ignoring case, as the project compares paths)
    // or, when the output exists, by identity; a new output needs no look
    // at the inputs' files.
    const auto outputIdentity = FileIdentity(output);
    const auto isOutput = [&](const std::string& path) {
        return StrEqualNoCase(output, path) || (outputIdentity && FileIdentity(path) == outputIdentity);
    };
    if (isOutput(CliAbsolutePath(project))) throw CError(output, "This is the project file");
    for (const CMcInput& input : doc.GetInputs())
        if (isOutput(input.GetName())) throw CError(output, "This is an input of the project");
    struct stat link {};
    if (::lstat(output.c_str(), &link) != 0) return;
    // A symbolic link counts as the file it names; a dangling one as a file.
    struct stat target {};
    if (::stat(output.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        throw CError(output, S_ISDIR(target.st_mode) ? "Is a directory" : "Not a regular file");
    if (!force) throw CError(output, "File exists (use --force to replace it)");
}

// An input that exists but is no regular file (a device, a pipe, a folder)
// refuses the release at once; a missing one is the release check's.
void RefuseIrregularInputs(const CMcDoc& doc, const SCliRelease& release) {
    for (const CMcInput& input : doc.GetInputs()) {
        if (!release.allInputs && !input.GetSelect()) continue;
        const auto status = CFileStatus::Query(input.GetName());
        if (status && !status->IsRegular()) throw CError(input.GetName(), kNotRegularFile);
    }
}

}  // namespace

void CliRunReleaseJob(CMcDoc& doc, bool progress, const std::function<void(CMcDoc&)>& job) {
    CliCheckInterrupt();
    CTerminalProgress view = CTerminalProgress::ForStandardError(progress);
    int started = 0;
    {
        const CliCancelOnInterrupt cancel(doc.GetZipNotification());
        started = RunArchiveJob(
            doc,
            [&](CMcDoc& d) {
                job(d);
                return 0;
            },
            &view);
    }
    if (started < 0) throw CError("Cannot start the job");
}

int CliRunRelease(CliContext& ctx, const SCliRelease& release) {
    const CliArgs args(ctx.args, {"--force", "--progress", "--strict", "--allow-errors"}, {"--game"},
                       release.streamExtension ? std::set<std::size_t>{1} : std::set<std::size_t>{});
    const ECliCheckPolicy policy = CliCheckPolicy(args);
    args.Expect(2, 2);
    const std::string project = args.Positional()[0];
    const bool toStandardOutput = args.Positional()[1] == "-" && release.streamExtension;
    std::optional<CTempFolder> streamFolder;
    if (toStandardOutput) {
        if (::isatty(STDOUT_FILENO) == 1)
            throw CError("standard output", "Is a terminal: redirect it to a file or a pipe");
        streamFolder.emplace(TempFolderBase(), "modcrate-cli.");
    }
    const std::string output =
        toStandardOutput
            ? (streamFolder->Path() / (std::string("release") + release.streamExtension)).string()
            : CliAbsolutePath(args.Positional()[1]);
    CheckExtension(release, output);

    const CliHoldInterrupts hold;
    CMcDoc doc;
    CliLoadProject(doc, ctx, project);
    if (!toStandardOutput) CheckOutput(doc, project, output, args.Has("--force"));
    doc.SetArchiveFile(output);
    if (release.prepare) release.prepare(doc, output);
    RefuseIrregularInputs(doc, release);
    const SMcGameKnowledge game = CliGame(ctx, args, &doc);
    SMcCheckOptions check = release.check ? release.check(doc, game.CheckOptions()) : game.CheckOptions();
    check.allInputs = release.allInputs;
    CliCheckRelease(ctx, release.command, doc, check, output, policy);

    SMcReleaseResult result;
    CliRunReleaseJob(doc, args.Has("--progress"), [&](CMcDoc& d) { result = release.write(d); });
    if (result.error) {
        if (*result.error == kReleaseCancelled) throw CError(kReleaseCancelled);
        if (toStandardOutput)
            throw CError(StrReplaceAll(CliUserMessage(*result.error), output, "standard output"));
        CliAboutFile(output, [&] { throw CError(*result.error); });
    }
    if (toStandardOutput) {
        CliCopyToStream(output, ctx.out);
        CliFinishOutput(ctx.out);
        if (!CliQuiet()) ctx.err << CliPrintable(CliReleaseSummary("standard output", result)) << "\n";
        return 0;
    }
    CliSummary(ctx) << CliPrintable(CliReleaseSummary(output, result)) << "\n";
    return 0;
}

std::string CliReleaseSummary(const std::string& output, const SMcReleaseResult& result) {
    std::string line = output + ": " + std::to_string(result.entries) +
                       (result.entries == 1 ? " entry, " : " entries, ") + std::to_string(result.inputBytes) +
                       " bytes packed into " + std::to_string(result.outputBytes) + " bytes";
    if (result.inputBytes > 0) {
        char ratio[32];
        std::snprintf(
            ratio, sizeof ratio, " (%.1f%%)",
            100.0 * static_cast<double>(result.outputBytes) / static_cast<double>(result.inputBytes));
        line += ratio;
    }
    return line;
}
