// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What each game installs itself, read from the program's stock data: for
// each game "<key>.txt" (the base names of its packages, one a line, lower
// case) and, where a real install was listed, "<key>.tsv" (every file with
// its size, SHA-1 and package header). A release must not carry these
// files: they overwrite the player's copy, and a changed copy gives every
// player a version mismatch online.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/GameInstall.h"

struct SStockFile {
    std::string path;  // "Maps/CTF-Face.unr", as installed
    std::optional<std::uint64_t> size;
    std::string sha1;  // lower-case hexadecimal; empty when the contents are not known
    std::string guid;  // the package GUID as CUnFile::GetGuid spells it; empty when unknown
    int version = 0;   // package version and licensee; 0 when unknown
    int licensee = 0;
};

// How a file named like one of the game's own compares with what is known.
enum class EStockMatch {
    NotStock,  // no file of the game has this name
    Same,      // the contents (or the package GUID) of a known version
    Other,     // a stock name, but none of the known contents
    Unknown,   // a stock name whose contents are not known
};

class CGameStock {
public:
    CGameStock() = default;
    explicit CGameStock(EGame game) : game_(game) {}
    // Reads folder/<key>.txt and folder/<key>.tsv; a file that is absent
    // adds nothing. Throws CError naming a file that cannot be read.
    static CGameStock Load(EGame game, const std::string& folder);

    EGame GetGame() const { return game_; }
    bool Empty() const { return names_.empty() && byName_.empty(); }

    void AddName(std::string_view baseName);
    void AddFile(SStockFile file);

    // Whether a package or map of this base name is the game's own.
    bool HasPackage(std::string_view baseName) const;
    // Whether a file of this name ("Botpack.u", any folder) is the game's own.
    bool HasFile(std::string_view nameExt) const;
    // The listed files of that name (ignoring case).
    std::vector<const SStockFile*> Files(std::string_view nameExt) const;
    // The file of that name against the known contents: guid is the GUID of
    // a readable package (empty for other files), sha1 computed on demand.
    EStockMatch Match(const std::string& path, const std::string& guid) const;

private:
    EGame game_ = EGame::Unknown;
    std::unordered_set<std::string> names_;  // lower-case base names of packages and listed packages
    std::unordered_map<std::string, std::vector<SStockFile>> byName_;  // lower-case name.ext -> files
};

// The stock of every game.
class CStockData {
public:
    CStockData() = default;
    // Reads the data of the four games in folder.
    static CStockData Load(const std::string& folder);
    // The data folder of an executable: "stock" beside it, else
    // ../share/modcrate/stock relative to its folder.
    static std::optional<std::string> FindFolder(const std::string& exePath);
    // Load(FindFolder(exePath)), or no data when there is no folder.
    static CStockData ForExecutable(const std::string& exePath);

    const CGameStock& Of(EGame game) const;
    CGameStock& Of(EGame game);
    bool Empty() const;
    // The games whose own package this base name is.
    std::vector<EGame> GamesOf(std::string_view baseName) const;

private:
    CGameStock games_[4] = {CGameStock(EGame::Unreal), CGameStock(EGame::UT99), CGameStock(EGame::UT2003),
                            CGameStock(EGame::UT2004)};
    CGameStock none_;
};
