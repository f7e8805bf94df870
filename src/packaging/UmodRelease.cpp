// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/UmodRelease.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "archive/write/GzipFile.h"
#include "archive/write/Zip.h"
#include "archive/ZipNotification.h"
#include "archive/write/ZipStreamUmod.h"
#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/NewFile.h"
#include "foundation/Text.h"
#include "packaging/ReadmeTemplate.h"
#include "project/McDoc.h"

namespace {

constexpr std::int32_t kManifestFlags = 3;

// The game maker's public sites named in Manifest.int.
constexpr const char* kDeveloperUrl = "http://www.epicgames.com/";
constexpr const char* kVersionUrl = "http://unreal.epicgames.com/versions.htm";
constexpr const char* kUtProductUrl = "http://www.unrealtournament.com/";
constexpr const char* kUt2003ProductUrl = "http://www.unrealtournament2003.com/";

void Line(std::string& text, std::string_view key, std::string_view value = {}) {
    text.append(key).append(value).append("\r\n");
}

// A text of the manifests or a name in the package as the games' installer
// reads it: 8-bit Windows-1252 (it reads a manifest in no other form, and
// names stand in the manifest). A character beyond that code page is an
// error that names where the text came from.
std::string InstallerText(const std::string& text, const std::string& source) {
    std::string missing;
    if (std::optional<std::string> bytes = Utf8ToCp1252(text, &missing)) return *std::move(bytes);
    const std::string reason =
        "\"" + missing + "\" is not a Windows-1252 character, the only ones the games' installer reads";
    if (source == text) throw CError(text, reason);
    throw CError(source, text, reason);
}

std::string Decimal(long long value) {
    return IntToStr(value);
}

// Copies the package stream into a file through write, 4096 bytes at a
// time, until the stream ends or cancel is set.
template <typename Write>
void CopyPackage(CZipStreamUmod& stream, CZipNotification& n, Write write) {
    unsigned char piece[4096];
    std::uint32_t done = 0;
    while (!stream.IsEof()) {
        const std::size_t got = stream.Read(piece, sizeof piece);
        if (n.IsCancel()) return;
        done += static_cast<std::uint32_t>(got);
        n.SetTotalBytesDone(done);
        n.SetFileBytesDone(static_cast<std::int32_t>(done));
        if (got) write(piece, got);
    }
}

void WriteGzipped(CZipStreamUmod& stream, CZipNotification& n, const std::string& path) {
    CGzipFile file(path, Z_DEFAULT_COMPRESSION);
    CopyPackage(stream, n, [&](const unsigned char* data, std::size_t size) { file.Write(data, size); });
    if (n.IsCancel()) file.Cancel();
    file.Close();
}

void WritePlain(CZipStreamUmod& stream, CZipNotification& n, const std::string& path) {
    CFileHandle file(CreateNewStream(path));
    if (!file) throw CError::System(path, errno);
    CopyPackage(stream, n, [&](const unsigned char* data, std::size_t size) {
        if (std::fwrite(data, 1, size, file.get()) != size)
            throw CError::System(path, errno ? errno : EIO);
    });
    file.Close(path);
}

}  // namespace

bool IsUt2003Project(const CMcDoc& doc) {
    return StrEqualNoCase(doc.GetMapInput().GetFile().GetExt(), ".ut2");
}

void SetUmodDefaults(CMcDoc& doc) {
    const bool modified = doc.IsModified();
    if (doc.GetUmodProductName().empty()) {
        const auto title = AppendGameTitle(doc, std::nullopt);
        doc.SetUmodProductName(title ? *title : doc.GetMapInput().GetFile().GetBase());
    }
    if (doc.GetUmodProductVer() == 0) doc.SetUmodProductVer(100);
    const std::string product = doc.GetUmodProductName();
    if (!product.empty()) {
        if (doc.GetUmodSetupTitle().empty()) doc.SetUmodSetupTitle(product + " - Setup");
        if (doc.GetUmodAutopTitle().empty()) doc.SetUmodAutopTitle(product + " - Options");
    }
    doc.SetModified(modified);
}

namespace {

// The games' installer looks names up as written with backslashes, and
// compares them as text: every name in the package uses them, and none
// begins with one.
std::string UmodName(std::string name) {
    std::replace(name.begin(), name.end(), '/', '\\');
    name.erase(0, std::min(name.find_first_not_of('\\'), name.size()));
    return InstallerText(name, name);
}

}  // namespace

std::string UmodPackageName(const CMcInput& input) {
    return UmodName(input.GetTargetDir() + "/" + input.GetFile().GetNameExt());
}

std::string UmodReadmeName(const CMcDoc& doc, const std::optional<std::string>& readmeFileName) {
    if (readmeFileName) return UmodName("Help/" + *readmeFileName);
    const std::string base = doc.GetMapInput().GetFile().GetBase();  // a mod without a map: as a ZIP names it
    return UmodName("Help/" + (base.empty() ? std::string("Readme") : base) + ".txt");
}

std::string UmodArchiveName(const std::string& archiveNameExt) {
    static constexpr std::pair<std::string_view, std::string_view> kSuffixes[] = {
        {".umod.zip", ".umod"}, {".umod.gz", ".umod"}, {".ut2mod.zip", ".ut2mod"}, {".ut2mod.gz", ".ut2mod"}};
    const std::string_view name = archiveNameExt;
    for (const auto& [suffix, replacement] : kSuffixes) {
        if (name.ends_with(suffix)) {
            return std::string(name.substr(0, name.size() - suffix.size())) + std::string(replacement);
        }
    }
    return archiveNameExt;
}

std::string MakeManifestInt(const CMcDoc& doc) {
    const bool ut2003 = IsUt2003Project(doc);
    std::string text;
    Line(text, "[Setup]");
    const std::string website = InstallerText(doc.GetReadmeWebsite(), "ReadmeTemplate.Website");
    Line(text, "LocalProduct=", InstallerText(doc.GetUmodProductName(), "UmodSettings.UmodProductName"));
    if (const auto readme = MakeReadmeFileName(doc))
        Line(text, "ReadMe=Help/", InstallerText(*readme, "ReadmeTemplate.FileName"));
    Line(text, "SetupWindowTitle=", InstallerText(doc.GetUmodSetupTitle(), "UmodSettings.UmodSetupTitle"));
    Line(text, "AutoplayWindowTitle=", InstallerText(doc.GetUmodAutopTitle(), "UmodSettings.UmodAutopTitle"));
    Line(text, "ProductURL=", website);
    Line(text, "VersionURL=", website);
    Line(text, "Developer=", InstallerText(doc.GetReadmeName(), "ReadmeTemplate.Name"));
    Line(text, "DeveloperURL=", website);
    Line(text, ut2003 ? "Logo=Help/InstallerLogo.bmp" : "Logo=Help/UnrealTournamentSetupLogo.bmp");
    Line(text, "");
    Line(text, "[EngineRequirement]");
    Line(text, ut2003 ? "LocalProduct=Unreal Tournament 2003" : "LocalProduct=Unreal Tournament");
    Line(text, "ProductURL=", ut2003 ? kUt2003ProductUrl : kUtProductUrl);
    Line(text, "VersionURL=", kVersionUrl);
    Line(text, "Developer=Epic Games, Inc.");
    Line(text, "DeveloperURL=", kDeveloperUrl);
    return text;
}

namespace {

// The non-empty lines of the installer's ini additions.
std::vector<std::string> AddIniLines(const CMcDoc& doc) {
    std::vector<std::string> lines;
    const std::string& text = doc.GetUmodAddIni();
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = TrimCopy(std::string_view(text).substr(at, end - at));
        if (!line.empty()) lines.push_back(std::move(line));
        at = end + 1;
    }
    return lines;
}

// Manifest.ini for the given inputs and readme (text and file name).
std::string BuildManifestIni(const CMcDoc& doc, const std::string& manifestInt,
                             const std::vector<SMcReleaseInput>& inputs,
                             const std::optional<std::string>& readme,
                             const std::optional<std::string>& readmeName) {
    const bool ut2003 = IsUt2003Project(doc);
    std::string head;
    Line(head, "[Setup]");
    Line(head, "Product=", InstallerText(doc.GetUmodProductName(), "UmodSettings.UmodProductName"));
    Line(head, "Version=", Decimal(doc.GetUmodProductVer()));
    const std::string archive = UmodArchiveName(doc.GetArchiveFile().GetNameExt());
    Line(head, "Archive=", InstallerText(archive, doc.GetArchiveFile().GetPath()));
    Line(head, "SrcPath=..");
    Line(head, "MasterPath=..");
    Line(head, "Requires=EngineRequirement");
    Line(head, "Group=SetupGroup");
    Line(head, "Group=ContentGroup");
    const std::vector<std::string> addIni = AddIniLines(doc);
    if (!addIni.empty()) Line(head, "Group=IniGroup");
    Line(head, "");
    Line(head, "[EngineRequirement]");
    Line(head, ut2003 ? "Product=UT2003" : "Product=UnrealTournament");
    Line(head, "Version=", Decimal(ut2003 ? doc.GetUmodUt2k3Ver() : doc.GetUmodUtVer()));
    Line(head, "");
    Line(head, "[SetupGroup]");

    std::string tail;
    Line(tail, "Copy=(Src=System\\Manifest.int,Master=System\\Manifest.int,Size=",
         Decimal(static_cast<long long>(manifestInt.size())) + ",Flags=3)");
    Line(tail, "");
    Line(tail, "[ContentGroup]");
    Line(tail, "MasterPath=..");
    for (const SMcReleaseInput& in : inputs) {
        Line(tail, "File=(Src=",
             UmodPackageName(*in.input) + ",Size=" + Decimal(static_cast<long long>(in.size)) + ")");
    }
    if (readme && readmeName) {
        Line(tail, "File=(Src=",
             UmodReadmeName(doc, readmeName) + ",Size=" + Decimal(static_cast<long long>(readme->size())) +
                 ")");
    }
    if (!addIni.empty()) {
        Line(tail, "");
        Line(tail, "[IniGroup]");
        for (const std::string& line : addIni) Line(tail, "AddIni=", InstallerText(line, "UmodSettings.UmodAddIni"));
    }

    // The text states its own length: settle on a length that stays put.
    auto build = [&](std::size_t length) {
        std::string text = head;
        Line(text, "Copy=(Src=System\\Manifest.ini,Master=System\\Manifest.ini,Size=",
             Decimal(static_cast<long long>(length)) + ",Flags=3)");
        return text + tail;
    };
    std::size_t length = 0;
    std::string text = build(length);
    while (text.size() != length) {
        length = text.size();
        text = build(length);
    }
    return text;
}

}  // namespace

std::string MakeManifestIni(const CMcDoc& doc, const std::string& manifestInt) {
    return BuildManifestIni(doc, manifestInt, ReleaseInputs(doc, false), MakeReadme(doc),
                            MakeReadmeFileName(doc));
}

SMcReleaseResult WriteUmod(CMcDoc& doc) {
    const std::string path = doc.GetArchiveFile().GetPath();
    return RunRelease(doc, path, {"Writing files to Umod", path, 1},
                      [&](CZipNotification& n, SMcReleaseResult& result, const std::string& writePath) {
                          // One look at the inputs and one readme, for the manifest and the package alike.
                          const std::vector<SMcReleaseInput> inputs = ReleaseInputs(doc, false);
                          const auto readme = MakeReadme(doc);
                          const auto readmeName = MakeReadmeFileName(doc);
                          const std::string manifestInt = MakeManifestInt(doc);
                          const std::string manifestIni =
                              BuildManifestIni(doc, manifestInt, inputs, readme, readmeName);

                          CZipStreamUmod stream;
                          stream.AddMemory(manifestIni.data(), static_cast<std::int64_t>(manifestIni.size()),
                                           "System\\Manifest.ini", kManifestFlags);
                          stream.AddMemory(manifestInt.data(), static_cast<std::int64_t>(manifestInt.size()),
                                           "System\\Manifest.int", kManifestFlags);
                          for (const SMcReleaseInput& in : inputs)
                              stream.AddFile(in.input->GetFile().GetPath(), UmodPackageName(*in.input), 0);
                          if (readme) {
                              stream.AddMemory(readme->data(), static_cast<std::int64_t>(readme->size()),
                                               UmodReadmeName(doc, readmeName), 0);
                          }
                          for (const CUmodItem& item : stream.GetItems())
                              result.inputBytes += static_cast<std::uint64_t>(item.size);
                          result.entries = stream.GetItems().size();
                          n.SetTotalBytes(static_cast<std::uint32_t>(result.inputBytes));
                          n.SetFileBytes(static_cast<std::int32_t>(result.inputBytes));
                          if (n.IsCancel()) return;

                          switch (doc.GetUmodArchive()) {
                              case 0: {
                                  std::string name = doc.GetArchiveFile().GetNameExt();
                                  if (name.size() > 4) name.resize(name.size() - 4);
                                  CZip zip;
                                  zip.AddStream(CZipFlags(9), stream, stream.GetSize(), name);
                                  zip.Save(writePath, &n);
                                  break;
                              }
                              case 1:
                                  WriteGzipped(stream, n, writePath);
                                  break;
                              default:
                                  WritePlain(stream, n, writePath);
                                  break;
                          }
                      });
}
