#include "CliProject.h"

#include "platform/FileStatus.h"
#include "project/McDoc.h"

bool CliLoadProject(CMcDoc& doc, const CliContext& ctx, const std::string& path, bool mustExist) {
    doc.LoadDefaults(ctx.exePath.string());
    if (!mustExist && !CFileStatus::Query(path)) return false;
    doc.LoadProject(path);
    doc.SetProjectFile(path);
    doc.SetModified(false);
    return true;
}

void CliSaveProject(CMcDoc& doc, const std::string& path) {
    doc.SaveProject(path);
    doc.SetProjectFile(path);
    doc.SetModified(false);
}
