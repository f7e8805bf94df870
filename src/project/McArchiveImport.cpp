// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McArchiveImport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/FileHandle.h"
#include "foundation/Text.h"
#include "project/McDoc.h"

namespace fs = std::filesystem;

namespace {

// The "Key=Value" lines of an installer's manifest by lower-case section
// and key; the first of each.
using SettingMap = std::map<std::string, std::map<std::string, std::string>>;

// A manifest's settings, and the values of its AddIni= lines (what the
// installer adds to the game's ini files) in the order they stand.
struct SManifest {
    SettingMap settings;
    std::vector<std::string> addIni;
};

// Reads the first 64 KiB at most, in a single call, and works on that text alone. A file that
// cannot be opened gives an empty manifest, which callers see the same way as one without
// settings.
SManifest ReadManifest(const std::string& path) {
    SManifest manifest;
    SettingMap& settings = manifest.settings;
    const CFileHandle f = CFileHandle::Open(path, "rb");
    if (!f) return manifest;
    std::string text(std::size_t{1} << 16, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f.get()));
    std::string section;
    std::size_t at = 0;
    // Either line-end character ends a line, so a CR LF pair yields an extra empty line, which
    // matches neither branch below. A last line without a line end runs to the end of the text.
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = TrimCopy(std::string_view(text).substr(at, end - at));
        at = end + 1;
        // The size test comes first because front and back must not be called on an empty line.
        // "[Setup]" has 7 characters, so the 5 after the bracket are kept and become "setup".
        if (line.size() > 1 && line.front() == '[' && line.back() == ']') {
            section = StrLowerCopy(line.substr(1, line.size() - 2));
        } else if (const std::size_t equals = line.find('='); equals != std::string::npos) {
            const std::string key = StrLowerCopy(TrimCopy(line.substr(0, equals)));
            std::string value = TrimCopy(line.substr(equals + 1));
            // AddIni may stand many times in a section while the map holds one value per key, so
            // the values are gathered here as well. This has to come before the next statement,
            // which moves value away.
            if (key == "addini" && !value.empty()) manifest.addIni.push_back(value);
            // emplace leaves an existing key alone, which is what makes the first of each win.
            // Keys ahead of any section header land under the empty section name.
            settings[section].emplace(key, std::move(value));
        }
    }
    return manifest;
}

// Gives an empty string for an absent section or key, just as for an empty value. Both names must
// be passed in lower case, since ReadManifest stores them so and the lookup is exact.
std::string Setting(const SettingMap& settings, const std::string& section, const std::string& key) {
    const auto s = settings.find(section);
    if (s == settings.end()) return {};
    const auto k = s->second.find(key);
    return k == s->second.end() ? std::string() : k->second;
}

// Fills the UMOD settings the project leaves empty from a package's manifest.
void TakeManifest(CMcDoc& doc, const std::string& path, bool localised) {
    const SManifest manifest = ReadManifest(path);
    const SettingMap& m = manifest.settings;
    const auto fill = [](const std::string& value, const std::string& now, const auto& set) {
        if (now.empty() && !value.empty()) set(value);
    };
    // Manifest.int supplies only the texts in this branch; Manifest.ini goes on to the versions
    // and ini lines. Both can supply the product name, and as only an empty setting is filled, the
    // manifest that comes first in the archive decides it.
    if (localised) {
        fill(Setting(m, "setup", "setupwindowtitle"), doc.GetUmodSetupTitle(),
             [&](const std::string& v) { doc.SetUmodSetupTitle(v); });
        fill(Setting(m, "setup", "autoplaywindowtitle"), doc.GetUmodAutopTitle(),
             [&](const std::string& v) { doc.SetUmodAutopTitle(v); });
        fill(Setting(m, "setup", "localproduct"), doc.GetUmodProductName(),
             [&](const std::string& v) { doc.SetUmodProductName(v); });
        // The package's maker and web site, which a UMOD written again names.
        fill(Setting(m, "setup", "developer"), doc.GetReadmeName(),
             [&](const std::string& v) { doc.SetReadmeName(v); });
        fill(Setting(m, "setup", "producturl"), doc.GetReadmeWebsite(),
             [&](const std::string& v) { doc.SetReadmeWebsite(v); });
        return;
    }
    fill(Setting(m, "setup", "product"), doc.GetUmodProductName(),
         [&](const std::string& v) { doc.SetUmodProductName(v); });
    // What the installer adds to the game's ini (the package's own
    // ServerPackages line, say), so that a UMOD written again does it too.
    if (doc.GetUmodAddIni().empty() && !manifest.addIni.empty()) {
        std::string lines;
        for (const std::string& line : manifest.addIni) lines += (lines.empty() ? "" : "\n") + line;
        doc.SetUmodAddIni(lines);
    }
    // atoi gives 0 for a missing or non-numeric value, so the range test below also drops those:
    // "102" is taken, "beta" is not.
    const int version = std::atoi(Setting(m, "setup", "version").c_str());
    if (doc.GetUmodProductVer() == 0 && version > 0 && version <= 9999) doc.SetUmodProductVer(version);
    // The game's version is in the section [Setup] Requires= names: the
    // games' own tools call it after the game ("UnrealTournament400Requirement").
    std::string requirement = StrLowerCopy(Setting(m, "setup", "requires"));
    // Also covers a manifest without Requires=, where requirement is empty and normally finds no
    // version.
    if (Setting(m, requirement, "version").empty()) requirement = "enginerequirement";
    const int engine = std::atoi(Setting(m, requirement, "version").c_str());
    if (engine > 0 && engine <= 9999) {
        if (StrEqualNoCase(Setting(m, requirement, "product"), "UT2003")) {
            if (doc.GetUmodUt2k3Ver() == 0) doc.SetUmodUt2k3Ver(engine);
        } else if (doc.GetUmodUtVer() == 0) {
            doc.SetUmodUtVer(engine);
        }
    }
}

// Whether the item is one of the manifests of a UMOD package (the archive
// itself or one inside it): 0 no, 1 Manifest.ini, 2 Manifest.int.
int ManifestKind(const SArchiveReport& report, const SArchiveItem& item) {
    // An item with an empty container lies directly in the archive, so the archive itself has to
    // be a UMOD. For an item from a package inside it, the name alone decides.
    if (item.container.empty() && report.format != "UMOD") return 0;
    std::string name = item.name;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (StrEqualNoCase(name, "System/Manifest.ini")) return 1;
    if (StrEqualNoCase(name, "System/Manifest.int")) return 2;
    return 0;
}

}  // namespace

namespace {

// The returned function holds a reference to doc but its own copy of progress, so doc must outlive
// it.
ArchiveProgressFn DocumentProgress(CMcDoc& doc, const ArchiveProgressFn& progress) {
    return [&doc, progress](const std::string& entry, std::uint64_t done, std::uint64_t total) {
        {
            // The lock covers the three values so that a reader sees them from the same step. It
            // is released before progress is called, which may take long or throw.
            CCpuLock lock(doc.GetProgressLock());
            doc.SetProgressText(entry);
            // Bytes become KiB to fit an int: 3145728 bytes show as 3072.
            doc.SetProgressPosition(static_cast<int>(done >> 10));
            doc.SetProgressTotal(static_cast<int>(total >> 10));
        }
        if (progress) progress(entry, done, total);
    };
}

// Clears the progress text when the unpacking ends, whichever way.
struct SProgressDone {
    CMcDoc& doc;
    ~SProgressDone() {
        CCpuLock lock(doc.GetProgressLock());
        doc.SetProgressText("");
    }
};

}  // namespace

CMcArchiveImport::CMcArchiveImport(CMcDoc& progressDoc, const std::string& archive, const std::string& dir,
                                   const ArchiveProgressFn& progress) {
    // Declared before the unpacking starts, so its destructor clears the text even when emplace
    // throws.
    const SProgressDone done{progressDoc};
    // If this throws, no object comes into being; the other methods therefore use staging_ without
    // testing it.
    staging_.emplace(archive, dir, DocumentProgress(progressDoc, progress));
}

bool CMcArchiveImport::Holds(const std::string& path) const {
    for (const SArchiveItem& item : Report().items)
        if (!item.refused && !item.path.empty() &&
            StrEqualNoCase((staging_->Target() / item.path).string(), path))
            return true;
    return false;
}

SMcImportResult CMcArchiveImport::Commit(CMcDoc& doc, const std::function<void()>& save) {
    SMcImportResult result;
    // AddTo and save run inside the staging's commit so that an exception from either passes
    // through it and the files can be taken back.
    staging_->Commit([&] {
        result.files = AddTo(doc);
        if (save) save();
    });
    result.report = Report();
    return result;
}

// Must run once the files are in the target folder, because TakeManifest opens them there by their
// full path.
std::vector<SMcImportedFile> CMcArchiveImport::AddTo(CMcDoc& doc) const {
    std::vector<SMcImportedFile> files;
    for (const SArchiveItem& item : Report().items) {
        if (item.refused || item.path.empty() || item.kind != EArchiveEntryKind::File) continue;
        SMcImportedFile file;
        file.path = (staging_->Target() / item.path).string();
        const fs::path relative(item.path);
        // "Maps/CTF-Face.unr" gives "Maps"; a file at the top of the archive gives an empty
        // folder.
        const std::string folder = relative.parent_path().generic_string();
        if (const int manifest = ManifestKind(Report(), item)) {
            TakeManifest(doc, file.path, manifest == 2);
            file.note = "installer data of " + (item.container.empty() ? Report().archive : item.container) +
                        ", not an input (a UMOD package writes its own)";
        } else if (doc.HasInput(file.path) || doc.GetSameInput(file.path)) {
            file.note = "already in the project";
        } else {
            std::optional<CMcFileType> type = doc.DetectFileType(file.path);
            if (!type) {
                // An empty name means the project has no such type yet. Once added below, it is
                // found here for the next file nothing else takes.
                if (!doc.GetFileType(kOtherFileType).GetName().empty()) {
                    type = doc.GetFileType(kOtherFileType);
                } else {
                    CMcFileType other;
                    other.SetName(kOtherFileType);
                    other.SetPaneFile(true);
                    other.SetPaneHexdump(true);
                    other.SetSelect(true);
                    doc.AddFileType(other);
                    type = other;
                }
            }
            file.checked = !doc.IsDenied(file.path);
            if (!file.checked) file.note = "one of the games' own packages";
            // Left unset, the input follows its type's directory. With a type directory of
            // "System", a file in "Help" gets "Help", and one at the top gets a set but empty
            // folder, which is not the same as unset.
            std::optional<std::string> own;
            if (type->GetTargetDir() != folder) own = folder;
            doc.AddInputAs(file.path, *type, file.checked, own);
            file.fileType = type->GetName();
        }
        // Manifests and files already in the project are listed too, with an empty fileType and a
        // note saying why.
        files.push_back(std::move(file));
    }
    return files;
}
