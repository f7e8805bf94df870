// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliProject.h"

#include <ostream>

#include "CliInterrupts.h"
#include "CliPaths.h"
#include "CliText.h"
#include "foundation/Error.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

void CliLoadProject(CMcDoc& doc, const CliContext& ctx, const std::string& path) {
    doc.LoadDefaults(ctx.exePath.string());
    CliAboutFile(path, [&] { doc.LoadProject(path); });
    doc.SetProjectFile(path);
    doc.SetModified(false);
}

void CliSaveProject(CMcDoc& doc, const std::string& path) {
    CliAboutFile(path, [&] { doc.SaveProject(path); });
    doc.SetProjectFile(path);
    doc.SetModified(false);
}

int CliEditProject(const CliContext& ctx, const std::string& path, bool allowNew,
                   const std::function<int(CMcDoc&)>& edit) {
    const CliHoldInterrupts hold;
    CMcDoc doc;
    if (CFileStatus::Query(path)) {
        CliLoadProject(doc, ctx, path);
    } else if (allowNew) {
        doc.LoadDefaults(ctx.exePath.string());
    } else {
        throw CError::File(path, "No such project (\"modcrate-cli new\" or --new makes one)");
    }
    const int status = edit(doc);
    CliCheckInterrupt();
    CliSaveProject(doc, path);
    return status;
}

int CliForEachInput(const CliContext& ctx, const char* command, const std::vector<std::string>& files,
                    CMcDoc& doc, const std::function<void(const std::string& path)>& act) {
    int status = 0;
    for (const std::string& given : files) {
        const std::string path = doc.HasInput(given) ? given : CliAbsolutePath(given);
        if (!doc.HasInput(path)) {
            ctx.err << "modcrate-cli " << command << ": " << CliPrintable(given) << ": not in the project\n";
            status = 1;
            continue;
        }
        act(path);
    }
    return status;
}
