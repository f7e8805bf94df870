// modcrate-cli add: adds files to a project and searches for the packages
// they need.
#include <filesystem>
#include <ostream>

#include "Cli.h"
#include "CliProject.h"
#include "CliPaths.h"
#include "TerminalProgress.h"
#include "platform/FileStatus.h"
#include "project/Job.h"
#include "project/McDoc.h"

namespace {

// Why AddInput would refuse the file, or nothing when it would take it.
const char* RefusalOf(const CMcDoc& doc, const std::string& path) {
    if (doc.HasInput(path)) return "already in the project";
    if (doc.IsDenied(path)) return "denied";
    if (!CFileStatus::Query(path)) return "no such file";
    if (!doc.DetectFileType(path)) return "no selected file type matches";
    return nullptr;
}

void ListInput(std::ostream& out, const char* verb, const CMcInput& input) {
    out << verb << " " << input.GetName() << " as " << input.GetFileType().GetName() << "\n";
}

int RunAdd(CliContext& ctx) {
    CliArgs args(ctx.args, {"--progress"});
    args.Expect(2);
    const std::string project = args.Positional()[0];
    CMcDoc doc;
    CliLoadProject(doc, ctx, project, false);

    for (std::size_t i = 1; i < args.Positional().size(); ++i) {
        const std::string& given = args.Positional()[i];
        const std::string path = CliAbsolutePath(given);
        if (const char* why = RefusalOf(doc, path)) {
            ctx.err << "modcrate-cli add: " << given << ": " << why << "\n";
            continue;
        }
        doc.AddInput(path);
        ListInput(ctx.out, "added", doc.GetInputs().back());
    }

    const std::size_t before = doc.GetInputs().size();
    CTerminalProgress view = CTerminalProgress::ForStandardError(args.Has("--progress"));
    RunJob(doc, SearchPackagesJob, kSearchJobTitle, &view);
    for (std::size_t i = before; i < doc.GetInputs().size(); ++i) ListInput(ctx.out, "found", doc.GetInputs()[i]);

    CliSaveProject(doc, project);
    return 0;
}

CliRegistrar reg{{"add", "PROJECT.mcp FILE... [--progress]",
                  "Add files and the packages they import from the search paths", RunAdd}};

}  // namespace
