// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/GameInstall.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "platform/CanonicalPath.h"
#include "platform/WineRegistry.h"

namespace fs = std::filesystem;

namespace {

// Recognises game folders and works out where each game looks for packages. ReadGameInstall does
// the central work: it finds System, takes the first known ini there, and turns the ini's paths,
// or the built-in ones, into search paths. FindGameInstalls feeds it candidate folders from the
// Wine registry, the home folder and fixed places, and keeps one install per canonical root. The
// extension lists come from the same search paths, or from the built-in ones when only the game is
// known.
struct SGameIni {
    const char* name;
    EGame game;
};

// The ini a game folder's System holds, the most specific first.
constexpr SGameIni kGameInis[] = {
    {"UnrealTournament.ini", EGame::UT99},
    {"UT2004.ini", EGame::UT2004},
    {"UT2003.ini", EGame::UT2003},
    {"Unreal.ini", EGame::Unreal},
};

// No game's ini comes near this size; a larger file is not read.
constexpr std::uintmax_t kMaxIniSize = 4u << 20;

// These serve both an ini that names no paths and DefaultPackageExtensions, which cuts each entry
// at its last dot, so an entry must end in an extension.
std::vector<std::string> UsualPaths(EGame game) {
    switch (game) {
        case EGame::Unreal:
            return {"../System/*.u", "../Maps/*.unr", "../Textures/*.utx", "../Sounds/*.uax",
                    "../Music/*.umx"};
        case EGame::UT99:
            return {"../System/*.u", "../Maps/*.unr", "../Textures/*.utx", "../Sounds/*.uax",
                    "../Music/*.umx"};
        case EGame::UT2003:
        case EGame::UT2004:
            return {"../System/*.u",  "../Maps/*.ut2",         "../Textures/*.utx",   "../Sounds/*.uax",
                    "../Music/*.umx", "../StaticMeshes/*.usx", "../Animations/*.ukx", "../Saves/*.uvx"};
        case EGame::Unknown:
            break;
    }
    return {};
}

// The entry of folder named name ignoring case, if any.
std::optional<fs::path> EntryNoCase(const fs::path& folder, std::string_view name) {
    // The folder is scanned because a direct lookup would miss "system" when asked for "System" on
    // a case-sensitive file system. Errors go to ec, so an unreadable folder yields no entry
    // instead of an exception.
    std::error_code ec;
    std::vector<fs::path> found;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (StrEqualNoCase(it->path().filename().string(), name)) found.push_back(it->path());
    if (found.empty()) return std::nullopt;
    // Directory order is unspecified; sorting makes the choice repeatable when names differ only
    // in case. "SYSTEM" comes before "System", as capitals sort first.
    std::sort(found.begin(), found.end());
    return found.front();
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The values of "Paths=" in the ini's [Core.System] section, in order.
std::vector<std::string> ReadPaths(const fs::path& ini) {
    std::vector<std::string> paths;
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(ini, ec);
    // An ini that is too large or cannot be measured gives an empty list, which makes
    // ReadGameInstall fall back on the usual paths.
    if (ec || size > kMaxIniSize) return paths;
    std::ifstream in(ini, std::ios::binary);
    bool inSystem = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string text = TrimCopy(line);
        if (!text.empty() && text.front() == '[') {
            // Any other heading ends the section, and a second [Core.System] heading opens it
            // again, so the values of both are collected.
            inSystem = StrEqualNoCase(text, "[Core.System]");
            continue;
        }
        if (!inSystem) continue;
        const std::size_t equals = text.find('=');
        if (equals == std::string::npos || !StrEqualNoCase(TrimCopy(text.substr(0, equals)), "Paths"))
            continue;
        std::string value = TrimCopy(text.substr(equals + 1));
        std::replace(value.begin(), value.end(), '\\', '/');
        // Empty values are dropped, so an ini with nothing but blank "Paths=" lines counts as
        // naming none.
        if (!value.empty()) paths.push_back(std::move(value));
    }
    return paths;
}

SGameSearchPath MakeSearchPath(const fs::path& system, const std::string& value) {
    SGameSearchPath path;
    const std::size_t slash = value.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : value.substr(0, slash);
    path.pattern = slash == std::string::npos ? value : value.substr(slash + 1);
    const fs::path full = fs::path(folder).is_absolute() ? fs::path(folder) : system / folder;
    // The ".." parts are resolved in the text alone, without asking the disk, so a folder that
    // does not exist still gets its place in the search order. The loop below strips the slash
    // that normalising "System/." leaves behind.
    path.folder = full.lexically_normal().string();
    while (path.folder.size() > 1 && path.folder.back() == '/') path.folder.pop_back();
    // The extension is set only for "*." followed by plain text: "*.ut2" gives ".ut2", while
    // "*.u?" or "Maps*.unr" leaves it empty. The search starts at position 1 to pass over the
    // leading star.
    if (path.pattern.size() > 2 && path.pattern.compare(0, 2, "*.") == 0 &&
        path.pattern.find_first_of("*?", 1) == std::string::npos)
        path.extension = StrLowerCopy(path.pattern.substr(1));
    return path;
}

}  // namespace

const char* GameKey(EGame game) {
    switch (game) {
        case EGame::Unreal:
            return "unreal";
        case EGame::UT99:
            return "ut99";
        case EGame::UT2003:
            return "ut2003";
        case EGame::UT2004:
            return "ut2004";
        case EGame::Unknown:
            break;
    }
    return "unknown";
}

const char* GameTitle(EGame game) {
    switch (game) {
        case EGame::Unreal:
            return "Unreal";
        case EGame::UT99:
            return "Unreal Tournament";
        case EGame::UT2003:
            return "Unreal Tournament 2003";
        case EGame::UT2004:
            return "Unreal Tournament 2004";
        case EGame::Unknown:
            break;
    }
    return "unknown game";
}

// EGame::Unknown is not in kGames, so the word "unknown" gives nothing, just as an unrecognised
// word does.
std::optional<EGame> GameFromKey(std::string_view key) {
    for (EGame game : kGames)
        if (StrEqualNoCase(key, GameKey(game))) return game;
    return std::nullopt;
}

bool IsSecondGeneration(EGame game) {
    return game == EGame::UT2003 || game == EGame::UT2004;
}

// Duplicates are found by a linear search rather than a sorted set, because the result must keep
// the search order. Patterns without a plain extension add nothing.
std::vector<std::string> SGameInstall::PackageExtensions() const {
    std::vector<std::string> extensions;
    for (const SGameSearchPath& path : paths)
        if (!path.extension.empty() &&
            std::find(extensions.begin(), extensions.end(), path.extension) == extensions.end())
            extensions.push_back(path.extension);
    return extensions;
}

std::vector<std::string> SGameInstall::Folders() const {
    std::vector<std::string> folders;
    for (const SGameSearchPath& path : paths)
        if (std::find(folders.begin(), folders.end(), path.folder) == folders.end())
            folders.push_back(path.folder);
    return folders;
}

std::optional<SGameInstall> ReadGameInstall(const std::string& dir) {
    if (dir.empty()) return std::nullopt;
    fs::path root = fs::path(dir).lexically_normal();
    // "/games/ut/" has an empty last component. Dropping it lets the filename test below see
    // "System" in "/games/ut/System/", and lets parent_path climb a whole folder.
    if (root.has_filename() == false && root.has_parent_path()) root = root.parent_path();
    std::optional<fs::path> system = EntryNoCase(root, "System");
    if (!system || !IsFolder(*system)) {
        // The System folder itself.
        if (!StrEqualNoCase(root.filename().string(), "System") || !IsFolder(root)) return std::nullopt;
        system = root;
        root = root.parent_path();
    }
    // The table order decides when several inis lie together: a System with both UT2004.ini and
    // Unreal.ini is taken for UT2004. A folder that bears an ini's name is passed over.
    for (const SGameIni& candidate : kGameInis) {
        const std::optional<fs::path> ini = EntryNoCase(*system, candidate.name);
        std::error_code ec;
        if (!ini || !fs::is_regular_file(*ini, ec)) continue;
        SGameInstall install;
        install.game = candidate.game;
        install.root = root.string();
        install.ini = ini->string();
        std::vector<std::string> values = ReadPaths(*ini);
        if (values.empty()) values = UsualPaths(candidate.game);
        for (const std::string& value : values) install.paths.push_back(MakeSearchPath(*system, value));
        return install;
    }
    return std::nullopt;
}

std::vector<std::string> DefaultPackageExtensions(EGame game) {
    if (game == EGame::Unknown)
        return {".u", ".unr", ".ut2", ".un2", ".utx", ".uax", ".umx", ".usx", ".ukx", ".upx", ".uvx"};
    std::vector<std::string> extensions;
    for (const std::string& value : UsualPaths(game)) extensions.push_back(value.substr(value.rfind('.')));
    return extensions;
}

std::vector<std::string> RegistryGameFolders() {
    std::vector<std::string> folders;
    try {
        const CWineRegistry registry;
        for (const char* key : {"UT2003", "UnrealTournament", "UT2004", "Unreal"}) {
            std::optional<std::string> folder = registry.GetLocalMachineString(
                std::string("SOFTWARE\\Unreal Technology\\Installed Apps\\") + key, "Folder");
            // On a 64-bit prefix, the keys of 32-bit programs are kept under Wow6432Node, so that
            // branch is tried when the plain key has no value.
            if (!folder)
                folder = registry.GetLocalMachineString(
                    std::string("SOFTWARE\\Wow6432Node\\Unreal Technology\\Installed Apps\\") + key,
                    "Folder");
            // The folder is not checked here and may be long gone; FindGameInstalls drops it when
            // ReadGameInstall finds no game there.
            if (folder) folders.push_back(registry.MapWindowsPath(*folder));
        }
    } catch (const std::exception&) {
        // An unreadable registry names no game.
    } catch (const CError&) {
    }
    // Folders gathered before an exception are still returned.
    return folders;
}

std::vector<SGameInstall> FindGameInstalls() {
    std::vector<std::string> candidates = RegistryGameFolders();
    // An empty HOME is skipped like an unset one; otherwise "/.utpg" would be looked for at the
    // root of the file system.
    if (const char* home = std::getenv("HOME"); home && *home)
        for (const char* sub : {"/.utpg", "/.ut2004", "/.ut2003", "/.loki/ut", "/.loki/ut2003"})
            candidates.push_back(std::string(home) + sub);
    for (const char* folder : {"/usr/local/games/ut", "/usr/local/games/ut2004", "/usr/local/games/ut2003",
                               "/usr/local/games/UnrealTournament", "/opt/ut", "/opt/ut2004", "/opt/ut2003",
                               "/opt/UnrealTournament", "/usr/share/games/ut", "/usr/share/games/ut2004"})
        candidates.emplace_back(folder);
    std::vector<SGameInstall> installs;
    std::set<std::string> seen;
    for (const std::string& candidate : candidates) {
        std::optional<SGameInstall> install = ReadGameInstall(candidate);
        // Keyed by canonical root, a link "/opt/ut" to "/usr/local/games/ut" counts as the same
        // install. The first candidate wins, so registry folders come before home folders and
        // those before the fixed ones.
        if (install && seen.insert(CanonicalKey(install->root)).second)
            installs.push_back(std::move(*install));
    }
    return installs;
}
