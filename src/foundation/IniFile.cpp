// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/IniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/NewFile.h"
#include "foundation/SafeOutput.h"
#include "foundation/Text.h"

namespace {

const std::string kEmpty;

// The longest line piece read at once; a longer line goes on as the next line.
constexpr std::size_t kLinePiece = 2046;

[[noreturn]] void ThrowSystemError(int error) {
    throw CError(std::strerror(error));
}

// Reads the next line piece (at most kLinePiece bytes, the LF included) and
// trims it. A 0 byte ends the line's text. False at the end of the input.
bool ReadLine(std::FILE* stream, std::string& line) {
    line.clear();
    int c = 0;
    while (line.size() < kLinePiece && (c = std::getc(stream)) != EOF) {
        if (c == '\r') {
            // CR LF, or a lone CR as older Macintosh editors write.
            const int next = std::getc(stream);
            if (next != '\n' && next != EOF) std::ungetc(next, stream);
            line.push_back('\n');
            break;
        }
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    if (std::ferror(stream)) ThrowSystemError(errno);
    if (line.empty()) return false;
    if (auto nul = line.find('\0'); nul != std::string::npos) line.resize(nul);
    Trim(line);
    return true;
}

void CheckWrite(std::FILE* stream) {
    if (std::ferror(stream)) ThrowSystemError(errno ? errno : EIO);
}

void WriteText(std::FILE* stream, std::string_view text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
    CheckWrite(stream);
}

constexpr std::string_view kLineEnd = "\r\n";

constexpr const char* kInvalidFormat = "Invalid format";

// The number of the line just read: the line ends before the position
// (CR LF, LF and a lone CR each end one), plus one when the line read had
// no end of its own.
long LineOf(std::FILE* stream) {
    const long position = std::ftell(stream);
    if (position < 0 || std::fseek(stream, 0, SEEK_SET) != 0) return 0;
    long line = 1;
    int previous = 0;
    for (long i = 0; i < position; ++i) {
        const int c = std::getc(stream);
        if (c == EOF) break;
        if (c == '\r' || (c == '\n' && previous != '\r')) ++line;
        previous = c;
    }
    // The position is just after the line's end, on the next line.
    return previous == '\n' || previous == '\r' ? line - 1 : line;
}

}  // namespace

// ---- CWinIniItem ----

void CWinIniItem::Read(std::FILE* stream) {
    name_.clear();
    value_.clear();
    std::string line;
    for (;;) {
        long position = std::ftell(stream);
        if (position < 0) ThrowSystemError(errno);
        if (!ReadLine(stream, line)) return;
        if (line.empty()) continue;
        if (line[0] == '[') {
            if (std::fseek(stream, position, SEEK_SET) != 0) ThrowSystemError(errno);
            return;
        }
        if (line.starts_with("//")) continue;
        break;
    }
    std::size_t equals = line.find('=');
    if (equals == std::string::npos) throw CError(kInvalidFormat);
    std::string name = TrimCopy(std::string_view(line).substr(0, equals));
    if (name.empty()) throw CError(kInvalidFormat);
    name_ = std::move(name);
    value_ = TrimCopy(std::string_view(line).substr(equals + 1));
}

const char* CWinIniItem::LineProblem() const {
    if (name_.empty()) return nullptr;
    if (name_.size() + 1 + value_.size() > kLinePiece) return "Line too long";
    if (value_.find_first_of("\r\n") != std::string::npos) return "Line end in value";
    return nullptr;
}

void CWinIniItem::Write(std::FILE* stream) const {
    if (name_.empty()) return;
    // Never write a line that would not read back as this item.
    if (const char* problem = LineProblem()) throw CError(problem);
    WriteText(stream, name_);
    WriteText(stream, "=");
    WriteText(stream, value_);
    WriteText(stream, kLineEnd);
}

// ---- CWinIniSection ----

void CWinIniSection::AddInt(std::string_view key, long number) {
    AddString(key, IntToStr(number));
}

const std::string& CWinIniSection::GetValue(std::string_view key) const {
    for (const CWinIniItem& item : items_)
        if (item.NameEquals(key)) return item.GetValue();
    return kEmpty;
}

CWinIniItem_l CWinIniSection::GetAll(std::string_view key) const {
    CWinIniItem_l found;
    for (const CWinIniItem& item : items_)
        if (item.NameEquals(key)) found.push_back(item);
    return found;
}

void CWinIniSection::Read(std::FILE* stream) {
    name_.clear();
    items_.clear();
    std::string line;
    do {
        if (!ReadLine(stream, line)) return;
    } while (line.empty());
    // The header: its first character (the "[") is skipped unseen.
    std::size_t close = line.find(']', 1);
    if (close == std::string::npos) throw CError(kInvalidFormat);
    std::string name = TrimCopy(std::string_view(line).substr(1, close - 1));
    if (name.empty()) throw CError(kInvalidFormat);
    name_ = std::move(name);
    CWinIniItem item;
    for (;;) {
        item.Read(stream);
        if (!item.HasName()) break;
        items_.push_back(std::move(item));
    }
}

void CWinIniSection::Write(std::FILE* stream) const {
    if (name_.empty()) return;
    WriteText(stream, "[");
    WriteText(stream, name_);
    WriteText(stream, "]");
    WriteText(stream, kLineEnd);
    for (const CWinIniItem& item : items_) item.Write(stream);
    WriteText(stream, kLineEnd);
}

// ---- CWinIniFile ----

void CWinIniFile::Load(const std::string& path) {
    // Opened without waiting, so that a FIFO given as the file cannot hold
    // the program; only regular files (and folders, which fail to read) pass.
    struct stat st {};
    const int fd = OpenRegularFile(path, st, true);
    const CFileHandle file(::fdopen(fd, "r"));
    if (!file) {
        const int error = errno;
        ::close(fd);
        throw CError::System(path, error);
    }
    // A byte-order mark that Windows editors put in front.
    char mark[3] = {};
    if (std::fread(mark, 1, sizeof mark, file.get()) != sizeof mark ||
        std::memcmp(mark, "\xEF\xBB\xBF", 3) != 0)
        std::rewind(file.get());
    CWinIniSection section;
    try {
        for (;;) {
            section.Read(file.get());
            if (!section.HasName()) break;
            AddSection(section);
        }
    } catch (const CError& e) {
        if (std::string_view(e.GetMessage()) != kInvalidFormat) throw;
        throw CError(std::string(kInvalidFormat) + " (line " + std::to_string(LineOf(file.get())) + ")");
    }
}

void CWinIniFile::WriteTo(std::FILE* stream) const {
    for (const CWinIniSection& section : sections_) section.Write(stream);
}

void CWinIniFile::Save(const std::string& path, const char* unchanged) const {
    // Refused before anything is written: lines that would not read back.
    for (const CWinIniSection& section : sections_)
        for (const CWinIniItem& item : section.GetItems())
            if (const char* problem = item.LineProblem())
                throw CError(section.GetName(), item.GetName(), problem);

    // Through a symbolic link, replace the file it names, not the link.
    std::optional<struct stat> old;
    const std::string target = ReplacedFile(path, old);
    // A file its owner made read-only stays as it is (even for a user whom
    // the system lets write anything).
    if (old && ((old->st_mode & 0222) == 0 || ::access(target.c_str(), W_OK) != 0))
        throw CError::System(path, errno == 0 || (old->st_mode & 0222) == 0 ? EACCES : errno);

    // Whatever stops the save leaves the file as it was: the contents go to
    // a new file that takes the old one's place only when complete. Where no
    // new file can be made, the save is refused; the file is never rewritten
    // in place, where a full disk would leave it cut short.
    SSafeOutputOptions options;
    options.name = path;
    if (old && unchanged) options.note = unchanged;
    options.durable = true;
    options.explainFolder = true;
    if (old) options.permissions = old->st_mode & 07777;
    CSafeOutput output(target, options);
    try {
        WriteTo(output.Stream());
    } catch (const CError& e) {
        output.Fail(e.GetMessage());
    }
    output.Commit();
}

void CWinIniFile::AddSection(const CWinIniSection& section) {
    auto [found, added] = index_.try_emplace(section.GetName(), sections_.size());
    if (added) {
        sections_.push_back(section);
        return;
    }
    CWinIniSection& existing = sections_[found->second];
    for (const CWinIniItem& item : section.GetItems()) existing.Add(item);
}

const CWinIniSection* CWinIniFile::FindSection(std::string_view name) const {
    auto found = index_.find(std::string(name));
    return found == index_.end() ? nullptr : &sections_[found->second];
}

const std::string& CWinIniFile::GetString(std::string_view section, std::string_view key) const {
    const CWinIniSection* found = FindSection(section);
    return found ? found->GetValue(key) : kEmpty;
}

long CWinIniFile::GetInt(std::string_view section, std::string_view key) const {
    return AtoL(GetString(section, key));
}

bool CWinIniFile::GetBool(std::string_view section, std::string_view key) const {
    return StrEqualNoCase(GetString(section, key), "true");
}

CWinIniItem_l CWinIniFile::GetAll(std::string_view section, std::string_view key) const {
    // Sections of one name are merged when added, so there is one at most.
    const CWinIniSection* found = FindSection(section);
    return found ? found->GetAll(key) : CWinIniItem_l();
}
