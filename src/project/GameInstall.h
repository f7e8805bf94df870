// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The games and their installs: which game a folder holds, where that game
// looks for packages, and where games are installed on this machine.
//
// A game folder (a client install or a dedicated server) is recognised by
// the game's ini in its System folder. The ini's "[Core.System]" lines
// "Paths=../Maps/*.unr" give the folders and file patterns the game loads
// packages from, in the order it searches them; relative folders are
// relative to System.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class EGame { Unknown, Unreal, UT99, UT2003, UT2004 };

// The four games, oldest first.
inline constexpr EGame kGames[] = {EGame::Unreal, EGame::UT99, EGame::UT2003, EGame::UT2004};

// "unreal", "ut99", "ut2003", "ut2004", "unknown": the game's word in JSON
// and the name of its stock data.
const char* GameKey(EGame game);
// "Unreal", "Unreal Tournament", "Unreal Tournament 2003", "Unreal
// Tournament 2004", "unknown game".
const char* GameTitle(EGame game);
// The game of a GameKey word (ignoring case), or nothing.
std::optional<EGame> GameFromKey(std::string_view key);
// Whether the game is of the second engine generation (UT2003, UT2004).
bool IsSecondGeneration(EGame game);

// One "Paths=" line of the game's ini.
struct SGameSearchPath {
    std::string folder;     // absolute, without a trailing "/"
    std::string pattern;    // the file pattern as written, "*.unr"
    std::string extension;  // ".unr" for a "*.ext" pattern, else empty
};

struct SGameInstall {
    EGame game = EGame::Unknown;
    std::string root;  // the game folder (the parent of System)
    std::string ini;   // the full path of the game's ini
    // The ini's search paths in order; the game's usual ones when the ini
    // names none.
    std::vector<SGameSearchPath> paths;

    // The extensions of the search paths, each once, in search order.
    std::vector<std::string> PackageExtensions() const;
    // The folders of the search paths, each once, in search order.
    std::vector<std::string> Folders() const;
};

// The install in dir: a game folder whose System subfolder (any case)
// holds the ini of one of the games (UnrealTournament.ini, UT2004.ini,
// UT2003.ini, Unreal.ini; also a server's copy of them), or that System
// folder itself. Nothing when dir is no game folder.
std::optional<SGameInstall> ReadGameInstall(const std::string& dir);

// The package extensions the game loads, in its usual search order
// (".u", ".unr", ".utx", ".uax", ".umx" for UT99): used when no install is
// known. EGame::Unknown gives those of every game.
std::vector<std::string> DefaultPackageExtensions(EGame game);

// The folders of the games the Wine registry names (UT2003, Unreal
// Tournament, UT2004, Unreal), mapped into the prefix; an unreadable
// registry names none.
std::vector<std::string> RegistryGameFolders();

// The games installed on this machine, each folder once: the folders the
// Wine registry names, the native installs in the home folder (~/.utpg,
// ~/.ut2004, ~/.loki/ut), and the usual install folders (/usr/local/games,
// /opt).
std::vector<SGameInstall> FindGameInstalls();
