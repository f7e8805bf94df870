// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/ReleaseCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "platform/PathParts.h"
#include "project/McDoc.h"
#include "unreal/UnUtils.h"

namespace {

// Extensions of the games' package files.
constexpr const char* kPackageExtensions[] = {".u",   ".utx", ".uax", ".umx", ".usx", ".ukx",
                                              ".unr", ".ut2", ".un2", ".upx", ".uvx"};
// Packages of content that only an import brings into a game: textures,
// sounds, music, static meshes and animations. Code packages (with their
// .int and .ucl) and maps are loaded by name.
constexpr const char* kContentExtensions[] = {".utx", ".uax", ".umx", ".usx", ".ukx"};
// Settings and localisation files: the game loads what they name.
constexpr const char* kConfigExtensions[] = {".ini", ".int", ".ucl", ".upl", ".det", ".est",
                                             ".frt", ".itt", ".kot", ".smt", ".tmt"};
// Of a configuration file, only so much is read for the names it holds.
constexpr std::size_t kConfigReadLimit = std::size_t{4} << 20;
// Engine versions from this one on belong to the later games.
constexpr int kSecondGeneration = 100;

template <std::size_t N>
bool HasExtension(const CMcInput& input, const char* const (&list)[N]) {
    const std::string ext = input.GetFile().GetExt();
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* e) { return StrEqualNoCase(ext, e); });
}

bool IsPackageInput(const CMcInput& input) {
    const CMcFileType& type = input.GetFileType();
    return type.GetPaneUnreal() || type.GetAutoSearch() || HasExtension(input, kPackageExtensions);
}

// The reason of a CError, without the names of the functions that wrapped
// it and without the file's name (the finding names the file itself).
std::string ReasonOf(const std::string& message, const std::string& path) {
    std::string reason = message;
    for (std::size_t at; (at = reason.find(" : ")) != std::string::npos;) {
        const std::string head = reason.substr(0, at);
        if (head.find("::") == std::string::npos && head != path) break;
        reason.erase(0, at + 3);
    }
    return reason;
}

std::string JoinList(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

std::string JoinPaths(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) text += (i ? ", " : "") + items[i];
    return text;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// Adds the packages a settings or localisation file names: the package of
// every "Package.Object" in a value (ServerActors=Pkg.Class, VoicePack=,
// Object=(Name=Pkg.Class,...)) and a value that is one bare name
// (ServerPackages=Pkg).
void NamedInConfiguration(const std::string& path, std::unordered_set<std::string>& names) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::string text(ec ? 0 : static_cast<std::size_t>(std::min<std::uintmax_t>(size, kConfigReadLimit)),
                     '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f));
    std::fclose(f);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + at, end - at);
        at = end + 1;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.starts_with(';')) continue;
        std::string_view value = line.substr(equals + 1);
        while (!value.empty() && (value.front() == ' ' || value.front() == '"')) value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\t'))
            value.remove_suffix(1);
        if (!value.empty() && std::all_of(value.begin(), value.end(), IsNameChar)) {
            names.insert(StrLowerCopy(value));
            continue;
        }
        for (std::size_t i = 0; i < value.size();) {
            if (!IsNameChar(value[i])) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < value.size() && IsNameChar(value[j])) ++j;
            if (j < value.size() && value[j] == '.' && (i == 0 || value[i - 1] != '.'))
                names.insert(StrLowerCopy(value.substr(i, j - i)));
            i = j;
        }
    }
}

std::string DefaultEntryName(const CMcInput& input) {
    std::string name = input.GetTargetDir() + "/" + input.GetFile().GetNameExt();
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// What the check learnt of one input of the release.
struct SScanned {
    const CMcInput* input = nullptr;
    bool present = false;  // a regular file that can be read
    bool package = false;  // a readable package
    int version = 0;
    std::vector<std::string> imports;
};

class CCheck {
public:
    CCheck(const CMcDoc& doc, const SMcCheckOptions& options)
        : doc_(doc), options_(options), resolver_(doc, options.allInputs, options.installedFolders) {}

    std::vector<SMcFinding> Run() {
        for (const CMcInput& input : doc_.GetInputs())
            if (options_.allInputs || input.GetSelect()) scanned_.push_back(Scan(input));
        CheckImports();
        CheckSameEntries();
        CheckUnusedContent();
        CheckGamePackages();
        CheckEngines();
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const SMcFinding& a, const SMcFinding& b) { return a.severity < b.severity; });
        return std::move(findings_);
    }

private:
    void Add(EMcFindingKind kind, EMcSeverity severity, std::vector<std::string> files, std::string text,
             std::string package = {}, std::string location = {}) {
        findings_.push_back(
            {kind, severity, std::move(files), std::move(package), std::move(location), std::move(text)});
    }

    SScanned Scan(const CMcInput& input) {
        SScanned s;
        s.input = &input;
        const std::string& path = input.GetName();
        const auto status = CFileStatus::Query(path);
        if (!status || !status->IsRegular()) {
            Add(EMcFindingKind::MissingInput, EMcSeverity::Error, {path},
                path + ": " + (status ? "Not a regular file" : "No such file") + "; left out");
            return s;
        }
        if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
            std::fclose(f);
        } else {
            Add(EMcFindingKind::MissingInput, EMcSeverity::Error, {path},
                path + ": Cannot be read (" + std::strerror(errno) + "); left out");
            return s;
        }
        s.present = true;
        if (!IsPackageInput(input)) return s;
        if (status->GetSize() == 0) {
            Add(EMcFindingKind::BadPackage, EMcSeverity::Error, {path}, path + ": Empty package");
            return s;
        }
        try {
            CUnUtils utils(path);
            s.version = utils.GetFile().GetVersion();
            for (const unr_package_s& p : utils.GetPackages()) s.imports.emplace_back(p.name);
            s.package = true;
        } catch (const CError& e) {
            Add(EMcFindingKind::BadPackage, EMcSeverity::Error, {path},
                path + ": Not a readable package: " + ReasonOf(e.GetMessage(), path));
        } catch (const std::exception& e) {
            // A package from elsewhere may be made to fail in any way.
            Add(EMcFindingKind::BadPackage, EMcSeverity::Error, {path},
                path + ": Not a readable package: " + e.what());
        }
        return s;
    }

    // The imports of the packages whose type has automatic search, as the
    // package search and the dependency report follow them.
    void CheckImports() {
        struct SUse {
            SMcImport where;
            std::vector<std::string> importers;
        };
        std::vector<SUse> uses;
        std::map<std::string, std::size_t> index;  // lower-case name -> uses
        for (const SScanned& s : scanned_) {
            const CMcFileType& type = s.input->GetFileType();
            if (!s.package || !type.GetAutoSearch()) continue;
            const std::vector<std::string> suffixes = SplitSuffixes(type.GetSuffixes());
            for (const std::string& package : s.imports) {
                auto [it, added] = index.emplace(StrLowerCopy(package), uses.size());
                if (added) uses.push_back({resolver_.Resolve(package, suffixes), {}});
                std::vector<std::string>& importers = uses[it->second].importers;
                if (importers.empty() || importers.back() != s.input->GetName())
                    importers.push_back(s.input->GetName());
            }
        }
        for (SUse& use : uses) {
            const std::string& name = use.where.package;
            const std::string by = "; imported by " + JoinPaths(use.importers);
            switch (use.where.state) {
                case EMcImportState::Missing:
                    Add(EMcFindingKind::MissingPackage, EMcSeverity::Error, use.importers,
                        name + ": not found" + by, name);
                    break;
                case EMcImportState::Found:
                    Add(EMcFindingKind::NotShipped, EMcSeverity::Warning, use.importers,
                        name + ": found as " + use.where.path + " but not in the release" + by, name,
                        use.where.path);
                    break;
                case EMcImportState::Unchecked:
                    Add(EMcFindingKind::NotShipped, EMcSeverity::Warning, use.importers,
                        name + ": the input " + use.where.path + " is unchecked and not in the release" + by,
                        name, use.where.path);
                    break;
                case EMcImportState::Installed:
                    Add(EMcFindingKind::Installed, EMcSeverity::Note, use.importers,
                        name + ": not in the release, installed as " + use.where.path + by, name,
                        use.where.path);
                    break;
                case EMcImportState::InRelease:
                case EMcImportState::GameOwn:
                    break;
            }
        }
    }

    // Entry names as the games compare them: ignoring case, either slash,
    // and a leading one.
    static std::string EntryKey(std::string entry) {
        std::replace(entry.begin(), entry.end(), '\\', '/');
        entry.erase(0, std::min(entry.find_first_not_of('/'), entry.size()));
        return StrLowerCopy(entry);
    }

    void CheckSameEntries() {
        struct SGroup {
            std::string entry;
            std::vector<std::string> files;
            const SMcGeneratedEntry* generated = nullptr;
        };
        std::vector<SGroup> groups;
        std::unordered_map<std::string, std::size_t> index;  // entry key -> groups
        const auto group = [&](const std::string& entry) -> SGroup& {
            auto [it, added] = index.emplace(EntryKey(entry), groups.size());
            if (added) groups.push_back({entry, {}, nullptr});
            return groups[it->second];
        };
        for (const SMcGeneratedEntry& generated : options_.generated) {
            SGroup& g = group(generated.name);
            if (!g.generated) g.generated = &generated;
        }
        for (const SScanned& s : scanned_) {
            if (!s.present) continue;
            const std::string entry =
                options_.entryName ? options_.entryName(*s.input) : DefaultEntryName(*s.input);
            group(entry).files.push_back(s.input->GetName());
        }
        for (const SGroup& g : groups) {
            if (g.generated && !g.files.empty()) {
                Add(EMcFindingKind::SameEntry, EMcSeverity::Error, g.files,
                    g.entry + ": " + g.generated->what + " would replace " +
                        (g.files.size() == 1 ? "the input " : "the inputs ") + JoinList(g.files) + "; " +
                        g.generated->wayOut);
            } else if (g.files.size() > 1) {
                Add(EMcFindingKind::SameEntry, EMcSeverity::Error, g.files,
                    g.entry + ": " + JoinList(g.files) + " become the same entry");
            }
        }
    }

    void CheckUnusedContent() {
        std::unordered_set<std::string> used;  // lower-case package names
        for (const SScanned& s : scanned_) {
            for (const std::string& i : s.imports) used.insert(StrLowerCopy(i));
            if (s.present && HasExtension(*s.input, kConfigExtensions))
                NamedInConfiguration(s.input->GetName(), used);
        }
        for (const SScanned& s : scanned_) {
            if (!s.package || !HasExtension(*s.input, kContentExtensions)) continue;
            if (used.contains(StrLowerCopy(s.input->GetFile().GetBase()))) continue;
            Add(EMcFindingKind::UnusedContent, EMcSeverity::Warning, {s.input->GetName()},
                s.input->GetName() +
                    ": nothing imports it and no shipped configuration names it; it ships for nothing");
        }
    }

    void CheckGamePackages() {
        std::unordered_set<std::string> stock;
        for (const CMcString& deny : doc_.GetDenyList()) stock.insert(StrLowerCopy(deny.Get()));
        for (const SScanned& s : scanned_)
            if (stock.contains(StrLowerCopy(s.input->GetFile().GetBase())))
                Add(EMcFindingKind::GamePackage, EMcSeverity::Warning, {s.input->GetName()},
                    s.input->GetName() +
                        ": one of the games' own packages; shipping it overwrites the player's copy and "
                        "breaks online play");
    }

    void CheckEngines() {
        std::vector<const SScanned*> older, newer;
        for (const SScanned& s : scanned_)
            if (s.package) (s.version < kSecondGeneration ? older : newer).push_back(&s);
        if (older.empty() || newer.empty()) return;
        // The odd ones out: those of the other generation than the map's, or
        // the smaller group when there is no map.
        const CMcInput map = doc_.GetMapInput();
        const SScanned* mapScan = nullptr;
        for (const SScanned& s : scanned_)
            if (s.package && s.input->IsSameInput(map.GetName())) mapScan = &s;
        bool oddOlder = older.size() < newer.size();
        if (mapScan) oddOlder = mapScan->version >= kSecondGeneration;
        const std::vector<const SScanned*>& odd = oddOlder ? older : newer;
        const std::vector<const SScanned*>& usual = oddOlder ? newer : older;
        std::vector<std::string> files;
        for (const SScanned* s : odd) files.push_back(s->input->GetName());
        auto example = [](const SScanned* s) {
            return s->input->GetFile().GetNameExt() + " (version " + std::to_string(s->version) + ")";
        };
        Add(EMcFindingKind::MixedEngines, EMcSeverity::Warning, files,
            "Packages of two engine generations: " + std::to_string(odd.size()) + " like " +
                example(odd.front()) + " beside " + std::to_string(usual.size()) + " like " +
                example(usual.front()) + "; one game cannot load both");
    }

    const CMcDoc& doc_;
    const SMcCheckOptions& options_;
    CMcPackageResolver resolver_;
    std::vector<SScanned> scanned_;
    std::vector<SMcFinding> findings_;
};

}  // namespace

std::vector<SMcFinding> CheckRelease(const CMcDoc& doc, const SMcCheckOptions& options) {
    return CCheck(doc, options).Run();
}

std::size_t CountFindings(const std::vector<SMcFinding>& findings, EMcSeverity severity) {
    return static_cast<std::size_t>(std::count_if(
        findings.begin(), findings.end(), [&](const SMcFinding& f) { return f.severity == severity; }));
}

std::vector<SMcFinding> FindingsFor(const std::vector<SMcFinding>& findings, const std::string& path) {
    std::vector<SMcFinding> result;
    for (const SMcFinding& f : findings)
        if (std::any_of(f.files.begin(), f.files.end(),
                        [&](const std::string& p) { return StrEqualNoCase(p, path); }))
            result.push_back(f);
    return result;
}

const char* SeverityName(EMcSeverity severity) {
    switch (severity) {
        case EMcSeverity::Error:
            return "error";
        case EMcSeverity::Warning:
            return "warning";
        case EMcSeverity::Note:
            return "note";
    }
    return "";
}

const char* FindingKindName(EMcFindingKind kind) {
    switch (kind) {
        case EMcFindingKind::MissingInput:
            return "missingInput";
        case EMcFindingKind::BadPackage:
            return "badPackage";
        case EMcFindingKind::MissingPackage:
            return "missingPackage";
        case EMcFindingKind::SameEntry:
            return "sameEntry";
        case EMcFindingKind::NotShipped:
            return "notShipped";
        case EMcFindingKind::UnusedContent:
            return "unusedContent";
        case EMcFindingKind::GamePackage:
            return "gamePackage";
        case EMcFindingKind::MixedEngines:
            return "mixedEngines";
        case EMcFindingKind::Installed:
            return "installed";
    }
    return "";
}

std::vector<SMcImport> DescribeImports(const CMcDoc& doc, const CMcInput& input,
                                       const SMcCheckOptions& options) {
    const CMcPackageResolver resolver(doc, options.allInputs, options.installedFolders);
    const std::vector<std::string> suffixes = SplitSuffixes(input.GetFileType().GetSuffixes());
    std::vector<SMcImport> imports;
    for (const std::string& package : ReadImportedPackages(input.GetName()))
        imports.push_back(resolver.Resolve(package, suffixes));
    return imports;
}

const char* ImportStateText(EMcImportState state) {
    switch (state) {
        case EMcImportState::InRelease:
            return "in the release";
        case EMcImportState::Unchecked:
            return "unchecked: not in the release";
        case EMcImportState::GameOwn:
            return "the game's own";
        case EMcImportState::Found:
            return "found, not in the release";
        case EMcImportState::Installed:
            return "installed, not in the release";
        case EMcImportState::Missing:
            return "missing";
    }
    return "";
}
