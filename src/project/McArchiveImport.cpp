// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McArchiveImport.h"

#include <filesystem>

#include "project/McDoc.h"

// Unpacks the archive first and sorts its files afterwards: ExtractArchive returns a report, and
// the loop then offers each unpacked file to the document, noting either its type or why it was
// refused. During unpacking the report callback copies the numbers into the document's progress
// under its lock. Inputs are added only once extraction has returned, so a throw from it adds
// none.
SMcImportResult ImportArchive(CMcDoc& doc, const std::string& archive, const std::string& dir,
                              const ArchiveProgressFn& progress) {
    SMcImportResult result;
    const auto report = [&](const std::string& entry, std::uint64_t done, std::uint64_t total) {
        {
            // The inner block gives the lock back before progress runs, so a callback that throws
            // or takes the lock itself does not meet this hold.
            CCpuLock lock(doc.GetProgressLock());
            doc.SetProgressText(entry);
            // Bytes become whole KiB: 5000 >> 10 is 4.
            doc.SetProgressPosition(static_cast<int>(done >> 10));
            doc.SetProgressTotal(static_cast<int>(total >> 10));
        }
        if (progress) progress(entry, done, total);
    };
    result.report = ExtractArchive(archive, dir, report);
    {
        CCpuLock lock(doc.GetProgressLock());
        doc.SetProgressText("");
    }
    const std::filesystem::path root = std::filesystem::absolute(dir).lexically_normal();
    for (const SArchiveItem& item : result.report.items) {
        if (item.refused || item.path.empty() || item.kind != EArchiveEntryKind::File) continue;
        SMcImportedFile file;
        file.path = (root / item.path).string();
        // AddInput returns nothing, so the reason for a refusal is worked out here beforehand.
        if (doc.HasInput(file.path)) {
            file.refusal = "already in the project";
        } else if (doc.IsDenied(file.path)) {
            file.refusal = "denied";
        } else if (const auto type = doc.DetectFileType(file.path)) {
            doc.AddInput(file.path);
            file.fileType = type->GetName();
        } else {
            file.refusal = "no selected file type matches";
        }
        result.files.push_back(std::move(file));
    }
    return result;
}
