// modcrate-cli remove: takes files out of a project.
#include <ostream>

#include "Cli.h"
#include "CliPaths.h"
#include "CliProject.h"
#include "project/McDoc.h"

namespace {

int RunRemove(CliContext& ctx) {
    CliArgs args(ctx.args, {});
    args.Expect(2);
    const std::string project = args.Positional()[0];
    CMcDoc doc;
    CliLoadProject(doc, ctx, project, false);
    for (std::size_t i = 1; i < args.Positional().size(); ++i) {
        const std::string& given = args.Positional()[i];
        const std::string path = doc.HasInput(given) ? given : CliAbsolutePath(given);
        if (!doc.HasInput(path)) {
            ctx.err << "modcrate-cli remove: " << given << ": not in the project\n";
            continue;
        }
        doc.RemoveInput(path);
    }
    CliSaveProject(doc, project);
    return 0;
}

CliRegistrar reg{{"remove", "PROJECT.mcp FILE...", "Remove files from a project", RunRemove}};

}  // namespace
