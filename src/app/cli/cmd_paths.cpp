// modcrate-cli paths: edits the folders a project searches for packages.
#include <ostream>

#include "Cli.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

namespace {

int RunPaths(CliContext& ctx) {
    CliArgs args(ctx.args, {});
    args.Expect(3);
    const std::string project = args.Positional()[0];
    const std::string action = args.Positional()[1];
    if (action != "add" && action != "remove" && action != "select" && action != "unselect")
        throw CliUsageError{"unknown action '" + action + "'"};
    CMcDoc doc;
    CliLoadProject(doc, ctx, project, false);
    for (std::size_t i = 2; i < args.Positional().size(); ++i) {
        const std::string& given = args.Positional()[i];
        if (action == "add") {
            const std::string dir = CliAbsolutePath(given);
            const auto status = CFileStatus::Query(dir);
            if (!status || !status->IsDirectory()) {
                ctx.err << "modcrate-cli paths: " << given << ": not a directory\n";
                continue;
            }
            // The folder itself and its standard game subfolders, all searched.
            doc.AddPath(dir);
            doc.SetPathSelect(dir, true);
            doc.AddGameFolder(dir);
            continue;
        }
        const std::string dir = doc.HasPath(given) ? given : CliAbsolutePath(given);
        if (!doc.HasPath(dir)) {
            ctx.err << "modcrate-cli paths: " << given << ": not a search path\n";
            continue;
        }
        if (action == "remove")
            doc.RemovePath(dir);
        else
            doc.SetPathSelect(dir, action == "select");
    }
    CliSaveProject(doc, project);
    return 0;
}

CliRegistrar reg{{"paths", "PROJECT.mcp add|remove|select|unselect DIR...",
                  "Edit the folders searched for packages (add: with their game subfolders)", RunPaths}};

}  // namespace
