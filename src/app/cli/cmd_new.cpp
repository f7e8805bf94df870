// modcrate-cli new: writes a new project made of the start-up defaults.
#include <ostream>

#include "Cli.h"
#include "CliProject.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

namespace {

int RunNew(CliContext& ctx) {
    CliArgs args(ctx.args, {"--force"});
    args.Expect(1, 1);
    const std::string& path = args.Positional()[0];
    if (CFileStatus::Query(path) && !args.Has("--force")) {
        ctx.err << "modcrate-cli new: " << path << " exists; use --force to overwrite it\n";
        return 1;
    }
    CMcDoc doc;
    doc.LoadDefaults(ctx.exePath.string());
    CliSaveProject(doc, path);
    ctx.out << "Wrote " << path << " (" << doc.GetFileTypes().size() << " file types, "
            << doc.GetDenyList().size() << " denied packages, " << doc.GetPaths().size() << " search paths)\n";
    return 0;
}

CliRegistrar reg{{"new", "PROJECT.mcp [--force]", "Write a new project from the defaults", RunNew}};

}  // namespace
