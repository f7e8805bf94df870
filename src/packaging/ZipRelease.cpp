// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ZipRelease.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "archive/write/Tar.h"
#include "archive/write/Zip.h"
#include "archive/ZipNotification.h"
#include "foundation/Text.h"
#include "packaging/ReadmeTemplate.h"
#include "project/McDoc.h"

namespace {

void AddToTotals(CZipNotification& n, std::uint64_t bytes) {
    n.SetTotalFiles(n.GetTotalFiles() + 1);
    n.SetTotalBytes(static_cast<std::uint32_t>(n.GetTotalBytes() + bytes));
}

}  // namespace

std::string MakeEntryName(int pathMode, const CMcInput& input) {
    const CMcFile& file = input.GetFile();
    std::string name;
    switch (pathMode) {
        case 1:
            name = file.GetPath();
            break;
        case 2:
            name = file.GetNameExt();
            break;
        default:
            name = input.GetTargetDir() + "/" + file.GetNameExt();
            break;
    }
    std::replace(name.begin(), name.end(), '\\', '/');
    return RelativeEntryName(std::move(name));
}

std::string MakeReadmeEntryName(int pathMode, const std::optional<std::string>& readmeName) {
    std::string name = readmeName.value_or("Readme.txt");
    if (pathMode != 1 && pathMode != 2) name = "Help/" + name;
    return RelativeEntryName(std::move(name));
}

int ZipEntryLevel(int compressMode, const CMcInput& input) {
    static constexpr std::array<std::string_view, 5> kCompressed{".gif", ".jpg", ".jpeg", ".zip", ".gz"};
    switch (compressMode) {
        case 1: {
            const std::string& ext = input.GetFile().GetExt();
            const bool packed =
                std::any_of(kCompressed.begin(), kCompressed.end(),
                            [&](std::string_view known) { return StrEqualNoCase(ext, known); });
            return packed ? 0 : 9;
        }
        case 2:
            return 0;
        default:
            return 9;
    }
}

SMcReleaseResult WriteZip(CMcDoc& doc) {
    const std::string path = doc.GetArchiveFile().GetPath();
    return RunRelease(doc, path, {"Writing files to Zip", "", 0},
                      [&](CZipNotification& n, SMcReleaseResult& result, const std::string& writePath) {
                          const int pathMode = doc.GetZipPathMode();
                          const int compressMode = doc.GetZipCompressMode();
                          CZip zip;
                          const std::vector<SMcReleaseInput> inputs = ReleaseInputs(doc, true);
                          zip.Reserve(inputs.size() + 1);  // and the readme
                          for (const SMcReleaseInput& in : inputs) {
                              const CZipFlags flags(ZipEntryLevel(compressMode, *in.input));
                              zip.AddFile(flags, in.input->GetFile().GetPath(),
                                          MakeEntryName(pathMode, *in.input));
                              AddToTotals(n, in.size);
                          }
                          if (const auto readme = MakeReadme(doc)) {
                              const CZipFlags flags(compressMode == 2 ? 0 : 9);
                              zip.AddMemory(flags, readme->data(), readme->size(),
                                            MakeReadmeEntryName(pathMode, MakeReadmeFileName(doc)));
                              AddToTotals(n, readme->size());
                          }
                          if (!doc.GetZipComment().empty()) zip.SetComment(doc.GetZipComment());
                          // A cancel pressed while the entries were collected ends the job here.
                          if (n.IsCancel()) return;
                          zip.Save(writePath, &n);
                          result.entries = zip.GetBlocks().size();
                          for (const CZipFileBlock& block : zip.GetBlocks())
                              result.inputBytes += block.localHeader.uncompressedSize.Get();
                      });
}

SMcReleaseResult WriteGZip(CMcDoc& doc) {
    const std::string path = doc.GetArchiveFile().GetPath();
    return RunRelease(doc, path, {"Writing files to GZip", "", 0},
                      [&](CZipNotification& n, SMcReleaseResult& result, const std::string& writePath) {
                          const int pathMode = doc.GetGZipPathMode();
                          CTarFile_l entries;
                          for (const SMcReleaseInput& in : ReleaseInputs(doc, true)) {
                              entries.emplace_back(in.input->GetFile().GetPath(),
                                                   MakeEntryName(pathMode, *in.input));
                              result.inputBytes += in.size;
                          }
                          // The texts stay alive until the archive has been written.
                          const auto readme = MakeReadme(doc);
                          if (readme) {
                              entries.emplace_back(readme->data(), readme->size(),
                                                   MakeReadmeEntryName(pathMode, MakeReadmeFileName(doc)));
                              AddToTotals(n, readme->size());
                              result.inputBytes += readme->size();
                          }
                          const std::string comment = doc.GetGZipComment();
                          if (!comment.empty()) {
                              entries.emplace_back(comment.data(), comment.size(), kTarReadmeName);
                              AddToTotals(n, comment.size());
                              result.inputBytes += comment.size();
                          }
                          if (n.IsCancel()) return;
                          CTar tar(entries);
                          if (doc.GetGZipCompressMode() == 1)
                              tar.SaveTar(writePath, &n);
                          else
                              tar.SaveGzip(writePath, &n);
                          result.entries = entries.size();
                      });
}
