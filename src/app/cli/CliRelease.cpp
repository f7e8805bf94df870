#include "CliRelease.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "CliPaths.h"
#include "CliProject.h"
#include "TerminalProgress.h"
#include "foundation/Error.h"
#include "platform/FileStatus.h"
#include "project/Job.h"
#include "project/McDoc.h"

int CliRunRelease(CliContext& ctx, const SCliRelease& release) {
    const CliArgs args(ctx.args, {"--force", "--progress"});
    args.Expect(2, 2);
    const std::string project = args.Positional()[0];
    const std::string output = CliAbsolutePath(args.Positional()[1]);

    CMcDoc doc;
    CliLoadProject(doc, ctx, project);
    // With --force the job replaces the old file once the new one is complete.
    if (CFileStatus::Query(output) && !args.Has("--force"))
        throw CError(output, "File exists (use --force to replace it)");
    doc.SetArchiveFile(output);
    if (release.prepare) release.prepare(doc, output);

    // A file size limit ends the write with an error instead of the process.
    std::signal(SIGXFSZ, SIG_IGN);
    SMcReleaseResult result;
    CTerminalProgress view = CTerminalProgress::ForStandardError(args.Has("--progress"));
    const int started = RunArchiveJob(
        doc,
        [&](CMcDoc& d) {
            result = release.write(d);
            return result.Ok() ? 0 : 1;
        },
        &view);
    if (started < 0) throw CError("Cannot start the job");
    if (result.error) throw CError(*result.error);
    ctx.out << CliReleaseSummary(output, result) << "\n";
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
