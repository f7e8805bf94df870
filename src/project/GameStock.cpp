// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/GameStock.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>

#include "foundation/Error.h"
#include "foundation/Sha1.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "platform/PathParts.h"

namespace fs = std::filesystem;

namespace {

// Knows the files that belong to each game and tells whether a given file is one of them.
// CGameStock::Load reads a list of base names and a table of file records per game, and AddName
// and AddFile index them under lower-case keys. Lookups lower their argument the same way. Match
// narrows by name first, then by GUID, then by SHA-1. CStockData gathers the stocks of the games
// and answers across them.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        fields.push_back(line.substr(start, tab - start));
    // The rest after the last tab is added even when empty, and so are empty fields in between, so
    // columns keep their positions: "a", tab, tab, "b" gives three fields.
    fields.push_back(line.substr(start));
    return fields;
}

// The lines of a data file without comments and empty lines; nothing when
// the file is absent.
std::vector<std::string> DataLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::error_code ec;
    if (!fs::exists(path, ec)) return lines;
    std::ifstream in(path, std::ios::binary);
    // A missing file just means no data, but one that exists and cannot be opened is an error.
    if (!in) throw CError(path.string(), "Cannot be read");
    for (std::string line; std::getline(in, line);) {
        // The carriage return must go before the test for emptiness, or a blank line with a
        // Windows line ending would pass as data.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() != '#') lines.push_back(std::move(line));
    }
    return lines;
}

std::string FileNameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string BaseOf(std::string_view nameExt) {
    // Only the last extension is cut, and a name that merely starts with a dot stays whole:
    // "Botpack.u" gives "Botpack", ".profile" stays ".profile".
    const std::size_t dot = nameExt.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? nameExt : nameExt.substr(0, dot));
}

bool IsPackageFileName(std::string_view name) {
    for (const std::string& extension : DefaultPackageExtensions(EGame::Unknown))
        if (StrEndsNoCase(name, extension)) return true;
    return false;
}

}  // namespace

CGameStock CGameStock::Load(EGame game, const std::string& folder) {
    CGameStock stock(game);
    const fs::path base = fs::path(folder) / GameKey(game);
    for (const std::string& name : DataLines(base.string() + ".txt")) stock.AddName(TrimCopy(name));
    const std::vector<std::string> rows = DataLines(base.string() + ".tsv");
    for (std::size_t i = 1; i < rows.size(); ++i) {  // the first row names the columns
        std::vector<std::string> f = SplitTabs(rows[i]);
        // Short rows are padded with empty fields, so the indexes up to f[5] are valid; columns
        // beyond the sixth are dropped.
        f.resize(6);
        SStockFile file;
        file.path = f[0];
        std::uint64_t size = 0;
        if (!f[1].empty() && std::from_chars(f[1].data(), f[1].data() + f[1].size(), size).ec == std::errc())
            file.size = size;
        // Match compares this with the result of FileSha1 by plain equality, so the case has to be
        // settled here.
        file.sha1 = StrLowerCopy(f[2]);
        file.version = f[3].empty() ? 0 : static_cast<int>(AtoL(f[3]));
        file.licensee = f[4].empty() ? 0 : static_cast<int>(AtoL(f[4]));
        file.guid = f[5];
        for (char& c : file.guid) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!file.path.empty()) stock.AddFile(std::move(file));
    }
    return stock;
}

void CGameStock::AddName(std::string_view baseName) {
    if (!baseName.empty()) names_.insert(StrLowerCopy(baseName));
}

void CGameStock::AddFile(SStockFile file) {
    const std::string name = FileNameOf(file.path);
    // Only a package's name is a package name: the game's System/License.int
    // and Help/ReadMe.htm do not make an author's LICENSE or README.md the
    // game's own.
    if (file.version != 0 || IsPackageFileName(name)) names_.insert(StrLowerCopy(BaseOf(name)));
    // Files of the same name, from different folders or versions, collect under one key, and Match
    // tries them all.
    byName_[StrLowerCopy(name)].push_back(std::move(file));
}

bool CGameStock::HasPackage(std::string_view baseName) const {
    return names_.contains(StrLowerCopy(baseName));
}

// The base name alone is enough: a package listed only in the name list, without a file record,
// still counts as the game's.
bool CGameStock::HasFile(std::string_view nameExt) const {
    return byName_.contains(StrLowerCopy(nameExt)) || names_.contains(StrLowerCopy(BaseOf(nameExt)));
}

// The pointers lead into byName_, so they must not be kept past a later AddFile or the life of
// this stock.
std::vector<const SStockFile*> CGameStock::Files(std::string_view nameExt) const {
    std::vector<const SStockFile*> files;
    if (auto it = byName_.find(StrLowerCopy(nameExt)); it != byName_.end())
        for (const SStockFile& file : it->second) files.push_back(&file);
    return files;
}

// The cheap tests come first; the file on disk is hashed only when no record offers a GUID to
// compare and at least one has a SHA-1.
EStockMatch CGameStock::Match(const std::string& path, const std::string& guid) const {
    const std::string name = FileNameOf(path);
    if (!HasFile(name)) return EStockMatch::NotStock;
    const std::vector<const SStockFile*> files = Files(name);
    bool guidKnown = false;
    bool sha1Known = false;
    for (const SStockFile* file : files) {
        if (!guid.empty() && !file->guid.empty()) {
            guidKnown = true;
            if (StrEqualNoCase(file->guid, guid)) return EStockMatch::Same;
        }
        sha1Known = sha1Known || !file->sha1.empty();
    }
    // A package's GUID tells its version apart: a server's copy stripped of
    // sound data is the player's version all the same.
    if (guidKnown) return EStockMatch::Other;
    // Reached, for example, when the name is known only from the name list and there are no
    // records to compare with.
    if (!sha1Known) return EStockMatch::Unknown;
    const std::string sha1 = FileSha1(path);
    for (const SStockFile* file : files)
        if (file->sha1 == sha1) return EStockMatch::Same;
    return EStockMatch::Other;
}

CStockData CStockData::Load(const std::string& folder) {
    CStockData data;
    // Of finds the slot by the game it already carries, so games_ has to hold one for each entry
    // of kGames before loading.
    for (EGame game : kGames) data.Of(game) = CGameStock::Load(game, folder);
    return data;
}

std::optional<std::string> CStockData::FindFolder(const std::string& exePath) {
    const fs::path folder = fs::path(exePath).parent_path();
    // For "/usr/bin/tool" the candidates are "/usr/bin/stock" and then
    // "/usr/share/modcrate/stock"; the first that is a directory wins.
    for (const fs::path& candidate : {folder / "stock", folder / ".." / "share" / "modcrate" / "stock"}) {
        const std::optional<CFileStatus> status = CFileStatus::Query(candidate.string());
        if (status && status->IsDirectory()) return candidate.lexically_normal().string();
    }
    return std::nullopt;
}

CStockData CStockData::ForExecutable(const std::string& exePath) {
    const std::optional<std::string> folder = FindFolder(exePath);
    return folder ? Load(*folder) : CStockData();
}

// A game without a slot, such as EGame::Unknown, gets none_, so callers need no null check.
const CGameStock& CStockData::Of(EGame game) const {
    for (const CGameStock& stock : games_)
        if (stock.GetGame() == game) return stock;
    return none_;
}

CGameStock& CStockData::Of(EGame game) {
    for (CGameStock& stock : games_)
        if (stock.GetGame() == game) return stock;
    return none_;
}

bool CStockData::Empty() const {
    for (const CGameStock& stock : games_)
        if (!stock.Empty()) return false;
    return true;
}

// A base name used by several games gives them all, in the order of games_.
std::vector<EGame> CStockData::GamesOf(std::string_view baseName) const {
    std::vector<EGame> games;
    for (const CGameStock& stock : games_)
        if (stock.HasPackage(baseName)) games.push_back(stock.GetGame());
    return games;
}
