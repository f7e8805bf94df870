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
#include "foundation/FileHandle.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "platform/PathParts.h"
#include "project/McDoc.h"
#include "unreal/UnUtils.h"

namespace {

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
    const CFileHandle f = CFileHandle::Open(path, "rb");
    if (!f) return;
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::string text(ec ? 0 : static_cast<std::size_t>(std::min<std::uintmax_t>(size, kConfigReadLimit)),
                     '\0');
    text.resize(std::fread(text.data(), 1, text.size(), f.get()));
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
    int licensee = 0;
    std::string guid;
    std::vector<std::string> imports;
    SMcPackageObjects objects;
};

SMcGameChoice ChooseGame(const std::vector<SScanned>& scanned, const CStockData* stock,
                         const SGameInstall* install) {
    int packages = 0, older = 0, maxOlder = 0, maxNewer = 0, maxLicensee = 0;
    for (const SScanned& s : scanned) {
        if (!s.package) continue;
        ++packages;
        if (s.version < kSecondGeneration) {
            ++older;
            maxOlder = std::max(maxOlder, s.version);
        } else {
            maxNewer = std::max(maxNewer, s.version);
            maxLicensee = std::max(maxLicensee, s.licensee);
        }
    }
    const bool second = packages > 0 && older * 2 < packages;
    if (install && install->game != EGame::Unknown &&
        (packages == 0 || IsSecondGeneration(install->game) == second))
        return {install->game, "the game folder " + install->root};
    if (packages == 0) return {EGame::Unknown, "no package"};
    // An import of a package that only one of the generation's two games
    // has tells them apart.
    const EGame a = second ? EGame::UT2003 : EGame::Unreal;
    const EGame b = second ? EGame::UT2004 : EGame::UT99;
    std::string onlyA, onlyB;
    if (stock)
        for (const SScanned& s : scanned)
            for (const std::string& name : s.imports) {
                const bool inA = stock->Of(a).HasPackage(name), inB = stock->Of(b).HasPackage(name);
                if (inA && !inB && onlyA.empty()) onlyA = name;
                if (inB && !inA && onlyB.empty()) onlyB = name;
            }
    const std::string version = "package version " + std::to_string(second ? maxNewer : maxOlder);
    if (!second) {
        // Unreal's packages are older than 68; both games save 68 and 69.
        if (!onlyB.empty()) return {b, version + " and the import of " + onlyB};
        if (maxOlder < 68 || !onlyA.empty())
            return {a, maxOlder < 68 ? version : version + " and the import of " + onlyA};
        return {b, version};
    }
    // Packages of 121 on, and the licensee 29, are the later game's.
    if (maxNewer >= 121 || maxLicensee >= 29)
        return {b, version + ", licensee " + std::to_string(maxLicensee)};
    if (!onlyB.empty()) return {b, version + " and the import of " + onlyB};
    return {a, version + ", licensee " + std::to_string(maxLicensee)};
}

// The lower-case name.ext of a file -> its path, over a game install's
// folders and its System folder.
std::unordered_map<std::string, std::string> InstallFiles(const SGameInstall& install) {
    std::unordered_map<std::string, std::string> files;
    std::vector<std::string> folders = install.Folders();
    folders.push_back(CPathParts(install.ini).GetDrive() + CPathParts(install.ini).GetDir());
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            files.try_emplace(StrLowerCopy(it->path().filename().string()), it->path().string());
    }
    return files;
}

// The user's install of the release's game: the one given when it is of
// that game, else (none given) the first found that is.
const SGameInstall* UserInstallOf(EGame game, const SGameInstall* given, const std::vector<SGameInstall>& found) {
    if (given) return given->game == game ? given : nullptr;
    for (const SGameInstall& install : found)
        if (install.game == game) return &install;
    return nullptr;
}

class CCheck {
public:
    CCheck(const CMcDoc& doc, const SMcCheckOptions& options) : doc_(doc), options_(options) {}

    SMcReleaseCheck Run() {
        for (const CMcInput& input : doc_.GetInputs())
            if (options_.allInputs || input.GetSelect()) scanned_.push_back(Scan(input));
        const SMcGameChoice choice = ChooseGame(scanned_, Stock(), options_.install);
        game_ = choice.game;
        // The user's install counts only when it is of the release's game.
        install_ = UserInstallOf(game_, options_.install, options_.foundInstalls);
        if (install_) installFiles_ = InstallFiles(*install_);
        SMcResolveOptions resolve;
        resolve.allInputs = options_.allInputs;
        resolve.installedFolders = options_.installedFolders;
        if (install_)
            for (const std::string& folder : install_->Folders()) resolve.installedFolders.push_back(folder);
        resolve.stock = Stock();
        resolve.game = game_;
        resolve.install = install_;
        resolver_.emplace(doc_, resolve);
        CheckImports();
        CheckSameEntries();
        CheckMisplacedEntries();
        CheckUnusedContent();
        CheckGamePackages();
        CheckEngines();
        std::stable_sort(findings_.begin(), findings_.end(),
                         [](const SMcFinding& a, const SMcFinding& b) { return a.severity < b.severity; });
        return {choice.game, choice.reason, std::move(findings_)};
    }

private:
    const CStockData* Stock() const {
        return options_.stock && !options_.stock->Empty() ? options_.stock : nullptr;
    }

    SMcFinding& Add(EMcFindingKind kind, EMcSeverity severity, std::vector<std::string> files,
                    std::string text, std::string package = {}, std::string location = {}) {
        return findings_.emplace_back(SMcFinding{kind, severity, std::move(files), std::move(package),
                                                 std::move(location), std::move(text)});
    }

    // Whether the file lies in the user's game install.
    bool InInstall(const std::string& path) const {
        const auto it = installFiles_.find(StrLowerCopy(CPathParts(path).GetNameExt()));
        return it != installFiles_.end() && it->second == path;
    }

    // The export paths of a package file outside the release, read once;
    // nothing when it cannot be read.
    const SMcPackageObjects* ObjectsOf(const std::string& path) {
        auto [it, added] = outside_.try_emplace(path);
        if (added) {
            try {
                CUnUtils utils(path);
                it->second = ReadPackageObjects(utils);
            } catch (const CError&) {
                it->second.reset();
            } catch (const std::exception&) {
                it->second.reset();
            }
        }
        return it->second ? &*it->second : nullptr;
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
        if (!CFileHandle::Open(path, "rb")) {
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
            s.licensee = utils.GetFile().GetLicenseeMode();
            s.guid = utils.GetFile().GetGuid();
            for (const unr_package_s& p : utils.GetPackages()) s.imports.emplace_back(p.name);
            s.objects = ReadPackageObjects(utils);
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

    // Every import of every package of the release, as the game follows
    // them when it loads the release.
    void CheckImports() {
        struct SUse {
            SMcImport where;
            std::vector<std::string> importers;
        };
        std::vector<SUse> uses;
        std::map<std::string, std::size_t> index;  // lower-case name -> uses
        for (const SScanned& s : scanned_) {
            if (!s.package) continue;
            const std::vector<std::string> suffixes = ImportSuffixes(*s.input, resolver_->Extensions());
            for (const std::string& package : s.imports) {
                auto [it, added] = index.emplace(StrLowerCopy(package), uses.size());
                if (added) uses.push_back({resolver_->Resolve(package, suffixes), {}});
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
                        use.where.path)
                        .userHasIt = InInstall(use.where.path);
                    break;
                case EMcImportState::Unchecked:
                    Add(EMcFindingKind::NotShipped, EMcSeverity::Warning, use.importers,
                        name + ": the input " + use.where.path + " is unchecked and not in the release" + by,
                        name, use.where.path);
                    break;
                case EMcImportState::Installed:
                    // Missing all the same: a player may not have it.
                    Add(EMcFindingKind::MissingPackage, EMcSeverity::Error, use.importers,
                        name + ": not found (the user has it, as " + use.where.path + ")" + by, name,
                        use.where.path)
                        .userHasIt = true;
                    break;
                case EMcImportState::InRelease:
                case EMcImportState::GameOwn:
                    break;
            }
        }
        CheckObjects(index, uses);
    }

    // The objects imported from a package the release carries or the user
    // has must be among its exports.
    template <typename SUse>
    void CheckObjects(const std::map<std::string, std::size_t>& index, const std::vector<SUse>& uses) {
        std::map<std::string, std::size_t> reported;  // lower-case "Package.Group.Name" -> findings_
        for (const SScanned& s : scanned_) {
            for (const SMcObjectImport& object : s.objects.imports) {
                const auto use = index.find(StrLowerCopy(object.package));
                if (use == index.end()) continue;
                const SMcImport& where = uses[use->second].where;
                // Classes written in C++ alone (Core.Class, Core.IntProperty)
                // are no exports of their package: the classes of the game's
                // own packages (a copy of one shipped too: the game's code
                // makes them), and of a package with a native library, are
                // not looked for.
                if (StrEqualNoCase(object.className, "Class") &&
                    (resolver_->IsGameOwn(object.package) || HasNativeLibrary(object.package)))
                    continue;
                std::string location = where.path;
                const SMcPackageObjects* exports = ExportsFor(where, location);
                if (!exports || exports->exports.contains(StrLowerCopy(object.path))) continue;
                const std::string full = object.package + "." + object.path;
                auto [it, added] = reported.emplace(StrLowerCopy(full), findings_.size());
                if (added) {
                    Add(EMcFindingKind::MissingObject, EMcSeverity::Error, {s.input->GetName()},
                        full + ": the " + object.className + " is not in " + location + "; imported by " +
                            s.input->GetName() + " (the game fails to load it)",
                        object.package, location);
                    continue;
                }
                SMcFinding& finding = findings_[it->second];
                if (std::find(finding.files.begin(), finding.files.end(), s.input->GetName()) !=
                    finding.files.end())
                    continue;
                finding.files.push_back(s.input->GetName());
                finding.text = full + ": the " + object.className + " is not in " + location +
                               "; imported by " + JoinPaths(finding.files) + " (the game fails to load it)";
            }
        }
    }

    // Whether the release carries a native library (.dll, .so) of the package's name.
    bool HasNativeLibrary(const std::string& package) const {
        return std::any_of(scanned_.begin(), scanned_.end(), [&](const SScanned& s) {
            const CMcFile& file = s.input->GetFile();
            return StrEqualNoCase(file.GetBase(), package) &&
                   (StrEqualNoCase(file.GetExt(), ".dll") || StrEqualNoCase(file.GetExt(), ".so"));
        });
    }

    // The exports of the package that answers an import: an input of the
    // release, a package found in a search path or installed folder, or the
    // user's copy of one of the game's own.
    const SMcPackageObjects* ExportsFor(const SMcImport& where, std::string& location) {
        switch (where.state) {
            case EMcImportState::InRelease:
            case EMcImportState::Unchecked:
                for (const SScanned& s : scanned_)
                    if (s.package && s.input->GetName() == where.path) return &s.objects;
                return where.state == EMcImportState::Unchecked ? ObjectsOf(where.path) : nullptr;
            case EMcImportState::Found:
            case EMcImportState::Installed:
                return ObjectsOf(where.path);
            case EMcImportState::GameOwn:
                if (!install_) return nullptr;
                for (const std::string& ext : resolver_->Extensions())
                    if (auto it = installFiles_.find(StrLowerCopy(where.package + ext));
                        it != installFiles_.end()) {
                        location = it->second;
                        return ObjectsOf(it->second);
                    }
                return nullptr;
            case EMcImportState::Missing:
                break;
        }
        return nullptr;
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

    void CheckMisplacedEntries() {
        if (!options_.gameLayout) return;
        for (const SScanned& s : scanned_) {
            if (!s.present) continue;
            std::string folder = s.input->GetFileType().GetTargetDir();
            std::replace(folder.begin(), folder.end(), '\\', '/');
            if (folder.empty() || StrEqualNoCase(folder, "Help")) continue;
            std::string entry = options_.entryName ? options_.entryName(*s.input) : DefaultEntryName(*s.input);
            std::replace(entry.begin(), entry.end(), '\\', '/');
            const std::size_t slash = entry.find_last_of('/');
            if (StrEqualNoCase(slash == std::string::npos ? std::string() : entry.substr(0, slash), folder))
                continue;
            Add(EMcFindingKind::MisplacedEntry, EMcSeverity::Warning, {s.input->GetName()},
                entry + ": a file of the type " + s.input->GetFileType().GetName() + " outside " + folder +
                    "/, where the game looks for it");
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
        const CGameStock* stock = Stock() && game_ != EGame::Unknown ? &Stock()->Of(game_) : nullptr;
        for (const SScanned& s : scanned_) {
            if (!s.present) continue;
            const std::string& path = s.input->GetName();
            const std::string nameExt = s.input->GetFile().GetNameExt();
            // Every UMOD carries its own manifest under the names of the game's.
            if (StrEqualNoCase(nameExt, "Manifest.ini") || StrEqualNoCase(nameExt, "Manifest.int")) continue;
            if (!stock || !stock->HasFile(nameExt)) {
                if (!IsDenyEntry(s.input->GetFile().GetBase())) continue;
                Add(EMcFindingKind::GamePackage, EMcSeverity::Warning, {path},
                    path + (stock ? ": on the deny list" : ": one of the games' own packages") +
                        "; shipping it overwrites the player's copy and breaks online play");
                continue;
            }
            // A package of the game's name: the user's copy decides, else the
            // versions the stock data knows. Other files (an .int, a readme)
            // only overwrite the player's.
            if (s.package && IsChangedCopy(*stock, s)) continue;
            Add(EMcFindingKind::GamePackage, EMcSeverity::Warning, {path},
                path + ": one of " + GameTitle(game_) +
                    "'s own files; shipping it overwrites the player's copy");
        }
    }

    // Reports a package named like one of the game's own whose version is
    // another: the user's copy decides, else the versions the stock data
    // knows.
    bool IsChangedCopy(const CGameStock& stock, const SScanned& s) {
        const std::string& path = s.input->GetName();
        const auto copy = installFiles_.find(StrLowerCopy(s.input->GetFile().GetNameExt()));
        if (install_ && copy != installFiles_.end()) {
            if (SameContents(s, copy->second)) return false;
            Add(EMcFindingKind::ModifiedGameFile, EMcSeverity::Error, {path},
                path + ": a changed copy of the game's own " + copy->second +
                    "; players who have the original cannot join a server that offers it: rename it",
                {}, copy->second);
            return true;
        }
        if (Match(stock, s) != EStockMatch::Other) return false;
        Add(EMcFindingKind::ModifiedGameFile, EMcSeverity::Warning, {path},
            path + ": named like one of " + GameTitle(game_) +
                "'s own packages but of none of its versions known; a changed copy gives every player a "
                "version "
                "mismatch online: rename it");
        return true;
    }

    // Whether the base name is on the deny list (active or not) and not
    // only another game's own package.
    bool IsDenyEntry(const std::string& base) const {
        if (!doc_.HasDeny(base)) return false;
        if (!Stock() || game_ == EGame::Unknown) return true;
        const std::vector<EGame> games = Stock()->GamesOf(base);
        return games.empty() || std::find(games.begin(), games.end(), game_) != games.end();
    }

    static EStockMatch Match(const CGameStock& stock, const SScanned& s) {
        try {
            return stock.Match(s.input->GetName(), s.package ? s.guid : std::string());
        } catch (const CError&) {
            return EStockMatch::Unknown;
        }
    }

    // A package compares by its GUID, as the games do online (a server's
    // copy stripped of sound data keeps it).
    static bool SameContents(const SScanned& s, const std::string& copy) {
        try {
            CUnFile other(copy);
            return StrEqualNoCase(other.GetGuid(), s.guid);
        } catch (const CError&) {
            return true;  // nothing to compare with
        } catch (const std::exception&) {
            return true;
        }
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
    EGame game_ = EGame::Unknown;
    const SGameInstall* install_ = nullptr;  // the user's install of the release's game
    std::unordered_map<std::string, std::string> installFiles_;
    std::optional<CMcPackageResolver> resolver_;
    std::vector<SScanned> scanned_;
    std::map<std::string, std::optional<SMcPackageObjects>>
        outside_;  // packages outside the release, by path
    std::vector<SMcFinding> findings_;
};

}  // namespace

SMcReleaseCheck CheckReleaseOf(const CMcDoc& doc, const SMcCheckOptions& options) {
    return CCheck(doc, options).Run();
}

SMcGameChoice ChooseReleaseGame(const CMcDoc& doc, const SMcCheckOptions& options) {
    std::vector<SScanned> scanned;
    for (const CMcInput& input : doc.GetInputs()) {
        if (!(options.allInputs || input.GetSelect()) || !IsPackageInput(input)) continue;
        SScanned& s = scanned.emplace_back();
        s.input = &input;
        try {
            CUnUtils utils(input.GetName());
            s.version = utils.GetFile().GetVersion();
            s.licensee = utils.GetFile().GetLicenseeMode();
            for (const unr_package_s& p : utils.GetPackages()) s.imports.emplace_back(p.name);
            s.package = true;
        } catch (const CError&) {
        } catch (const std::exception&) {
            // The check reports what cannot be read.
        }
    }
    const CStockData* stock = options.stock && !options.stock->Empty() ? options.stock : nullptr;
    return ChooseGame(scanned, stock, options.install);
}

SMcCheckOptions SMcGameKnowledge::CheckOptions() const {
    SMcCheckOptions options;
    options.stock = &stock;
    if (install) options.install = &*install;
    options.foundInstalls = found;
    return options;
}

SMcResolveOptions SMcGameKnowledge::ResolveOptions(const CMcDoc& doc) const {
    SMcResolveOptions options;
    options.stock = &stock;
    options.game = ChooseReleaseGame(doc, CheckOptions()).game;
    // The user's install of the release's game, as the check takes it: the
    // one given, else the first found; a package only it holds is missing
    // all the same, but the user has it.
    options.install = UserInstallOf(options.game, install ? &*install : nullptr, found);
    if (options.install)
        for (const std::string& folder : options.install->Folders()) options.installedFolders.push_back(folder);
    return options;
}

SMcGameKnowledge LoadGameKnowledge(const std::string& exePath, const std::string& folder) {
    SMcGameKnowledge knowledge;
    knowledge.stock = CStockData::ForExecutable(exePath);
    if (folder.empty()) {
        knowledge.found = FindGameInstalls();
        return knowledge;
    }
    knowledge.install = ReadGameInstall(folder);
    if (!knowledge.install)
        throw CError(folder,
                     "Not a game folder: its System folder holds none of UnrealTournament.ini, "
                     "UT2004.ini, UT2003.ini and Unreal.ini");
    return knowledge;
}

SMcGameKnowledge LoadGameKnowledgeFor(const std::string& exePath, const CMcDoc& doc) {
    if (!doc.GetGameFolder().empty() && ReadGameInstall(doc.GetGameFolder()))
        return LoadGameKnowledge(exePath, doc.GetGameFolder());
    return LoadGameKnowledge(exePath, {});
}

std::vector<SMcFinding> CheckRelease(const CMcDoc& doc, const SMcCheckOptions& options) {
    return CheckReleaseOf(doc, options).findings;
}

std::string GameLine(const SMcReleaseCheck& check) {
    return std::string("Game: ") + (check.game == EGame::Unknown ? "unknown" : GameTitle(check.game)) + " (" +
           check.gameReason + ")";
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
        case EMcFindingKind::MissingObject:
            return "missingObject";
        case EMcFindingKind::ModifiedGameFile:
            return "modifiedGameFile";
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
        case EMcFindingKind::MisplacedEntry:
            return "misplacedEntry";
    }
    return "";
}

std::vector<SMcImport> DescribeImports(const CMcDoc& doc, const CMcInput& input,
                                       const SMcCheckOptions& options) {
    SMcResolveOptions resolve;
    resolve.allInputs = options.allInputs;
    resolve.installedFolders = options.installedFolders;
    resolve.stock = options.stock;
    const SMcGameChoice choice = ChooseReleaseGame(doc, options);
    resolve.game = choice.game;
    if (options.install && options.install->game == choice.game) resolve.install = options.install;
    const CMcPackageResolver resolver(doc, resolve);
    const std::vector<std::string> suffixes = ImportSuffixes(input, resolver.Extensions());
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
