// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/read/ArchiveExtract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <span>

#include "archive/ContainerNames.h"
#include "archive/EntryName.h"
#include "archive/read/UmodReader.h"
#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/TempFiles.h"
#include "foundation/Text.h"

namespace fs = std::filesystem;

namespace {

// Unpacks an archive in two stages, so that a failure leaves the target folder without a half-made
// release. CExtractor reads the entries in order and writes the acceptable ones into a staging
// folder, noting each outcome in a report. CArchiveStaging owns that folder; its Commit walks the
// report and moves the files into the target, never replacing one, and undoes its moves if
// anything throws. ExtractArchive runs both steps, while other callers can look at the report in
// between or hook in a last action.
constexpr std::size_t kPiece = 1 << 18;

// Folds ASCII letters only; other bytes, UTF-8 included, stay as they are. Its results are the
// keys of files_ and folders_.
std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool EndsWithNoCase(const std::string& name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           StrEqualNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
}

// One run over one archive. Names pass through ArchiveEntryPath, Spelled and Clash before anything
// is created, and files_ and folders_ remember what has been accepted so far. Run moves the report
// out, so an object serves a single run.
class CExtractor {
public:
    CExtractor(const std::string& archive, const fs::path& root, const ArchiveProgressFn& progress,
               const SArchiveLimits& limits)
        : archive_(archive), root_(root), progress_(progress), limits_(limits) {
        std::error_code ec;
        const std::uint64_t size = fs::file_size(archive, ec);
        if (ec) throw CError(archive, ec.message());
        // The largest size that can be multiplied by the ratio without overflow; beyond it the
        // budget is the largest 64-bit value. The max with 1 avoids a division by zero.
        const std::uint64_t most =
            std::numeric_limits<std::uint64_t>::max() / std::max<std::uint64_t>(limits.ratio, 1);
        // With a ratio of 100, a 2,000-byte archive may unpack to 200,000 bytes, or to
        // limits.floor if that is more, so small archives are not refused for compressing well.
        budget_ = std::max(size > most ? std::numeric_limits<std::uint64_t>::max() : size * limits.ratio,
                           limits.floor);
        archiveSize_ = size;
        report_.archive = archive;
    }

    SArchiveReport Run() {
        std::unique_ptr<IArchiveReader> reader = OpenArchive(archive_);
        SArchiveEntry entry;
        while (reader->NextEntry(entry)) {
            report_.format = reader->GetFormat();
            Progress(*reader, entry.name);
            Take(*reader, entry, "", true);
        }
        // An archive without entries never enters the loop, so its format is taken here.
        if (report_.format.empty()) report_.format = reader->GetFormat();
        if (openedUmod_) report_.format += "+UMOD";
        return std::move(report_);
    }

private:
    void Progress(IArchiveReader& reader, const std::string& name) {
        // The reader's position is capped so that progress never passes the total.
        if (progress_) progress_(name, std::min(reader.GetPosition(), archiveSize_), archiveSize_);
    }

    // Unpacks one entry of reader; container names the UMOD it came from.
    // topLevel: the entry's bytes count against the budget (a UMOD's were
    // counted as the package itself was read).
    void Take(IArchiveReader& reader, const SArchiveEntry& entry, const std::string& container,
              bool topLevel) {
        // Refused entries and the files inside a UMOD count too, so a flood of tiny or unusable
        // entries is also stopped.
        if (++entries_ > limits_.entries)
            throw CError(archive_, "Holds more than " + std::to_string(limits_.entries) + " entries");
        SArchiveItem item;
        item.name = entry.name;
        item.container = container;
        item.kind = entry.kind;
        item.size = entry.size.value_or(0);
        // A UMOD's files go where the package would have gone; their own
        // names obey the same rules wherever the package lies.
        SArchivePath where = ArchiveEntryPath(entry.name);
        // The inner name has passed on its own before the prefix is added, so it cannot use the
        // package's folder to hide a bad start. "System/A.u" from "Mods/pack.umod" becomes
        // "Mods/System/A.u".
        if (!prefix_.empty() && where.refusal.empty()) where = ArchiveEntryPath(prefix_ + "/" + where.path);
        if (entry.kind == EArchiveEntryKind::Directory && where.path.empty() &&
            entry.name.find_first_of("/\\") != 0)
            return;  // "./": the folder itself
        // The checks run until one gives a reason. Clash must come last because it records an
        // accepted file's name; earlier, a refused link or encrypted entry would block a later
        // good file of the same name.
        std::string refusal = where.refusal;
        if (refusal.empty()) refusal = KindRefusal(entry);
        if (refusal.empty() && entry.encrypted) refusal = "Encrypted";
        std::string path;
        if (refusal.empty()) {
            path = Spelled(where.path);
            refusal = Clash(path, entry.kind == EArchiveEntryKind::Directory);
        }
        // A refusal affects this entry alone: it is reported and the run goes on, whereas an
        // exceeded limit or a wrong size throws and ends it.
        if (!refusal.empty()) {
            item.refused = true;
            item.note = refusal;
            report_.items.push_back(std::move(item));
            return;
        }
        if (entry.kind == EArchiveEntryKind::Directory) {
            MakeFolders(path, true);
            item.path = path;
            report_.items.push_back(std::move(item));
            return;
        }
        // A stated size beyond what is left of the budget fails before a byte is written. With a
        // budget of 1,000 and 400 unpacked, 601 is too many; the min keeps the unsigned
        // subtraction from wrapping.
        if (entry.size && topLevel && *entry.size > budget_ - std::min(budget_, unpacked_)) Bomb();

        // Only a package lying directly in the archive is opened. One inside another UMOD has a
        // container and is written as a plain file, so the recursion is one level deep.
        if (container.empty() && IsUmodName(path)) {
            TakeUmod(reader, entry, item, path);
            return;
        }
        const CFileOut out = Create(path);
        std::uint64_t written = 0;
        for (;;) {
            const std::size_t n = reader.ReadData(buffer_.data(), buffer_.size());
            if (n == 0) break;
            // Counted before writing, since the entry may state no size or a false one; bytes over
            // the budget never reach the file.
            Count(n, topLevel);
            out.Write(buffer_.data(), n);
            written += n;
            if (topLevel) Progress(reader, entry.name);
        }
        out.Close(entry.mtime);
        CheckSize(entry, written);
        item.path = path;
        // The size found replaces the stated one, which may have been absent.
        item.size = written;
        if (IsArchiveName(path)) item.note = "Archive inside the archive, not unpacked";
        report_.items.push_back(std::move(item));
    }

    // A UMOD package inside the archive: its files take its place. One that
    // does not open is unpacked as it is.
    void TakeUmod(IArchiveReader& reader, const SArchiveEntry& entry, SArchiveItem& item,
                  const std::string& path) {
        // The package is collected whole first, because if it proves unreadable its bytes are
        // needed again to write it out as an ordinary file.
        CArchiveSpool spool(archive_ + " : " + entry.name, limits_.memory);
        for (;;) {
            const std::size_t n = reader.ReadData(buffer_.data(), buffer_.size());
            if (n == 0) break;
            // The package's own bytes are what counts against the budget, so its files are later
            // taken with topLevel false.
            Count(n, true);
            spool.Append(buffer_.data(), n);
            Progress(reader, entry.name);
        }
        CheckSize(entry, spool.GetSize());
        item.size = spool.GetSize();
        std::unique_ptr<CUmodReader> umod;
        try {
            // The handler below reads spool again, so the reader's constructor must leave its
            // contents intact when it throws.
            umod = std::make_unique<CUmodReader>(std::move(spool));
        } catch (const CError& e) {
            MakeFolders(path, false);
            WriteSpool(spool, path);
            item.path = path;
            item.note = std::string("Not unpacked: ") + e.GetMessage();
            report_.items.push_back(std::move(item));
            return;
        }
        openedUmod_ = true;
        // An empty path tells Commit that there is no staged file for this item. Its name stays in
        // files_, though, so a later entry of the same name is refused as a duplicate.
        item.path.clear();
        item.note = "UMOD package, its files unpacked";
        // Recorded before the inner files, so the report lists the package ahead of its contents.
        report_.items.push_back(item);
        // Empty for a package at the top of the archive, in which case its files get no prefix.
        prefix_ = fs::path(path).parent_path().generic_string();
        SArchiveEntry inner;
        while (umod->NextEntry(inner)) Take(*umod, inner, path, false);
        // Later entries belong to the outer archive again and must not land in this package's
        // folder.
        prefix_.clear();
    }

    void WriteSpool(const CArchiveSpool& spool, const std::string& path) {
        const CFileOut out = Create(path);
        for (std::uint64_t at = 0; at < spool.GetSize();) {
            const auto n =
                static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), spool.GetSize() - at));
            spool.ReadAt(at, buffer_.data(), n);
            out.Write(buffer_.data(), n);
            at += n;
        }
        out.Close();
    }

    // A new file in the staging folder, never one that exists or a link.
    class CFileOut {
    public:
        CFileOut(fs::path target, std::FILE* file) : target_(std::move(target)), file_(file) {}
        void Write(const void* data, std::size_t n) const {
            if (std::fwrite(data, 1, n, file_.get()) != n) Fail();
        }
        // Closes the file, dated mtime when given.
        void Close(std::optional<std::int64_t> mtime = std::nullopt) const {
            if (mtime) {
                // Buffered bytes must be written before the date is set; flushing them at the
                // close would set the time to now again.
                if (std::fflush(file_.get()) != 0) Fail();
                const struct timespec times[2] = {{static_cast<time_t>(*mtime), 0},
                                                  {static_cast<time_t>(*mtime), 0}};
                ::futimens(::fileno(file_.get()), times);  // a date out of range keeps the time of unpacking
            }
            file_.Close(target_.string());
        }

    private:
        [[noreturn]] void Fail() const { throw CError::System(target_.string(), errno ? errno : EIO); }
        fs::path target_;
        mutable CFileHandle file_;
    };

    // Folders are made first, then the file is opened exclusively, so a name that differs from an
    // earlier one in a way Clash does not see, yet is the same to the file system, fails instead
    // of overwriting.
    CFileOut Create(const std::string& path) {
        MakeFolders(path, false);
        const fs::path target = root_ / path;
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) throw CError::System(target.string(), errno);
        std::FILE* file = ::fdopen(fd, "wb");
        if (!file) {
            // The descriptor has no owner until fdopen succeeds, so it is closed by hand; errno is
            // kept first because close may change it.
            const int error = errno;
            ::close(fd);
            throw CError::System(target.string(), error);
        }
        return CFileOut(target, file);
    }

    // Links and special files are never created; the reason returned becomes the item's note.
    // Empty means that the kind is accepted.
    static std::string KindRefusal(const SArchiveEntry& entry) {
        switch (entry.kind) {
            case EArchiveEntryKind::File:
            case EArchiveEntryKind::Directory:
                return "";
            case EArchiveEntryKind::Symlink:
                return "Link to " + entry.linkTarget + ", not made";
            case EArchiveEntryKind::Hardlink:
                return "Hard link to " + entry.linkTarget + ", not made";
            case EArchiveEntryKind::Device:
                return "Device, not made";
            case EArchiveEntryKind::Fifo:
                return "Pipe, not made";
            case EArchiveEntryKind::Socket:
                return "Socket, not made";
            case EArchiveEntryKind::Other:
                break;
        }
        return "Not a file or folder";
    }

    // The path with each folder spelled as it was first unpacked, so that
    // "System/A.u" and "system/B.u" share one folder.
    std::string Spelled(const std::string& path) {
        std::string out;
        std::size_t start = 0;
        for (;;) {
            const std::size_t slash = path.find('/', start);
            if (slash == std::string::npos) return out + path.substr(start);
            const std::string folder = out + path.substr(start, slash - start);
            // Looks up the whole path so far, not just the part, so "A/System" and "B/system" may
            // keep different spellings. The last part is returned as given.
            auto it = folders_.find(Lower(folder));
            out = (it != folders_.end() ? it->second : folder) + "/";
            start = slash + 1;
        }
    }

    // Why the path cannot be unpacked beside what already was, or empty.
    std::string Clash(const std::string& path, bool folder) {
        // Keys are lower case, so "Readme.txt" and "README.TXT" clash here even on a file system
        // that tells them apart.
        const std::string key = Lower(path);
        if (files_.count(key)) return "Duplicate name";
        // A folder may be listed repeatedly, or after files that already implied it; only a file
        // of that name is refused.
        if (folders_.count(key)) return folder ? "" : "A folder of that name is in the archive";
        // Tries each parent in turn: for "a/b/c" a file named "a" or "a/b" is a clash, since
        // neither can also be a folder.
        for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
            if (files_.count(key.substr(0, slash))) return "A file of that name is in the archive";
        // Only files are recorded here; folders enter folders_ when MakeFolders creates them.
        if (!folder) files_.insert(key);
        return "";
    }

    // Makes the folders of path (and path itself when it is a folder).
    void MakeFolders(const std::string& path, bool self) {
        // For "a/b/c.u" end is 3, and the loop makes "a" and then "a/b". With self the end is the
        // whole length, and the last round, finding no slash, stops there.
        std::size_t end = self ? path.size() : path.rfind('/');
        if (end == std::string::npos || end == 0) return;
        for (std::size_t slash = 0; slash != std::string::npos;) {
            slash = path.find('/', slash + 1);
            const std::size_t stop = std::min(slash, end);
            const std::string folder = path.substr(0, stop);
            // The emplace succeeds only for a folder not yet known, so mkdir runs once per folder
            // and the first spelling is the one kept for Spelled.
            if (folders_.emplace(Lower(folder), folder).second) {
                const fs::path dir = root_ / folder;
                if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
                    throw CError::System(dir.string(), errno);
            }
            if (stop == end) break;
        }
    }

    void Count(std::size_t n, bool topLevel) {
        // Bytes from inside a UMOD were already counted when the package was read.
        if (!topLevel) return;
        unpacked_ += n;
        if (unpacked_ > budget_) Bomb();
    }

    [[noreturn]] void Bomb() const {
        throw CError(archive_, "Unpacks to more than " + std::to_string(limits_.ratio) +
                                   " times its size (a decompression bomb)");
    }

    void CheckSize(const SArchiveEntry& entry, std::uint64_t got) const {
        // Catches truncated data as well as a false header; an entry that states no size is not
        // checked.
        if (entry.size && *entry.size != got)
            throw CError(archive_, entry.name,
                         "Holds " + std::to_string(got) + " bytes, not the " + std::to_string(*entry.size) +
                             " it states");
    }

    std::string archive_;
    fs::path root_;
    // Held by reference, so the caller's function must outlive the extractor.
    const ArchiveProgressFn& progress_;
    SArchiveLimits limits_;
    std::uint64_t archiveSize_ = 0;
    std::uint64_t budget_ = 0;
    // Bytes of top-level entries read so far, compared with budget_.
    std::uint64_t unpacked_ = 0;
    std::uint64_t entries_ = 0;
    bool openedUmod_ = false;
    std::string prefix_;  // folder of the UMOD package being unpacked
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(kPiece);
    std::set<std::string> files_;                 // lower-case paths of the files unpacked
    std::map<std::string, std::string> folders_;  // lower-case path -> spelling of each folder made
    SArchiveReport report_;
};

}  // namespace

std::uint64_t SArchiveReport::RefusedCount() const {
    return static_cast<std::uint64_t>(
        std::count_if(items.begin(), items.end(), [](const SArchiveItem& item) { return item.refused; }));
}

// Turns an entry name into a relative path with "/" between its parts, or gives the reason for
// refusing it; exactly one of the two is filled. "./System\\A.u" becomes "System/A.u", as empty
// and "." parts are dropped.
SArchivePath ArchiveEntryPath(const std::string& name) {
    SArchivePath result;
    if (name.empty()) {
        result.refusal = "Empty name";
        return result;
    }
    const char first = name.front();
    // A colon in second place is taken as a drive letter, so "C:file" is refused along with
    // "C:/file".
    if (first == '/' || first == '\\' || (name.size() >= 2 && name[1] == ':')) {
        result.refusal = "Absolute name, not unpacked";
        return result;
    }
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        result.refusal = "Control character in the name, not unpacked";
        return result;
    }
    // Must precede the split below, which would copy a ".." part into the path unchanged.
    if (!IsSafeEntryName(name)) {
        result.refusal = "Name leads out of the folder, not unpacked";
        return result;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string part =
            name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty() && part != ".") {
            if (!result.path.empty()) result.path += '/';
            result.path += part;
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (result.path.empty()) result.refusal = "Empty name";
    return result;
}

bool IsArchiveName(const std::string& name) {
    // Besides what Modcrate writes, the archives it only reads.
    static constexpr std::string_view kReadOnly[] = {".7z", ".rar", ".gz", ".bz2", ".xz"};
    // Uses the same table as the writers, so a container suffix added there is recognised here
    // too.
    const std::span<const SMcContainerSuffix> written = ContainerSuffixes();
    return std::any_of(std::begin(kReadOnly), std::end(kReadOnly),
                       [&](std::string_view suffix) { return EndsWithNoCase(name, suffix); }) ||
           std::any_of(written.begin(), written.end(),
                       [&](const SMcContainerSuffix& s) { return EndsWithNoCase(name, s.suffix); });
}

std::string ArchiveReleaseName(const std::string& archive) {
    // Archive suffixes are peeled off one at a time: "mod.tar.gz" gives "mod.tar" and then "mod",
    // while "mod.v2.zip" stops at "mod.v2" because ".v2" is no archive suffix.
    fs::path name = fs::path(archive).filename();
    while (name.has_extension() && IsArchiveName(name.string())) name = name.stem();
    return name.empty() ? "release" : name.string();
}

namespace {

// Closes its descriptor on every way out, exceptions included; a negative one is left alone.
struct FdClose {
    int fd = -1;
    explicit FdClose(int f) : fd(f) {}
    ~FdClose() {
        if (fd >= 0) ::close(fd);
    }
    FdClose(const FdClose&) = delete;
    FdClose& operator=(const FdClose&) = delete;
};

[[noreturn]] void FailAt(const fs::path& path, int error) {
    throw CError::System(path.string(), error);
}

// Moves from to the name in the folder dirFd, failing when anything is at
// that name: a rename that refuses to replace, else a hard link and the
// removal of the old name, else (another file system) a copy into a new file.
// Returns whether the file was copied (the staged one then is gone).
bool MoveNoReplace(const fs::path& from, int dirFd, const std::string& name, const fs::path& shown) {
    // The kernel checks and renames in one step, so no file can appear at the name in between.
    if (::renameat2(AT_FDCWD, from.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return false;
    if (errno == EEXIST) FailAt(shown, EEXIST);
    // EINVAL and ENOSYS mean that the no-replace rename is not supported here, and EXDEV that the
    // target is on another file system. Other errors would not be cured by the fallbacks.
    if (errno != EINVAL && errno != ENOSYS && errno != EXDEV) FailAt(shown, errno);
    // A hard link also fails when the name exists, but cannot cross file systems either, so EXDEV
    // goes straight to the copy. If linking fails for a reason other than an existing name, the
    // copy is tried as well.
    if (errno != EXDEV && ::linkat(AT_FDCWD, from.c_str(), dirFd, name.c_str(), 0) == 0) {
        ::unlink(from.c_str());
        return false;
    }
    if (errno == EEXIST) FailAt(shown, EEXIST);
    const FdClose in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (in.fd < 0) FailAt(from, errno);
    // O_EXCL keeps the promise not to replace for the copy too.
    const FdClose out(
        ::openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.fd < 0) FailAt(shown, errno);
    std::vector<char> buffer(kPiece);
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
        if (n < 0) FailAt(from, errno);
        if (n == 0) break;
        // write may take only part of the buffer, so the rest is offered again.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out.fd, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0) {
                // The caller records a file only after this function returns, so its undo would
                // not know of the partial copy; it is removed here, with errno saved first.
                const int error = errno;
                ::unlinkat(dirFd, name.c_str(), 0);
                FailAt(shown, error);
            }
            done += w;
        }
    }
    // A copy starts with the current time, so the staged file's dates are carried over once the
    // data is written.
    struct stat st {};
    if (::fstat(in.fd, &st) == 0) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out.fd, times);
    }
    ::unlink(from.c_str());
    return true;
}

// The staging folder: beside the target when its parent takes one (so that
// nothing of the release is ever in the target before it is complete),
// else inside it.
void MakeStagingFolder(std::optional<CTempFolder>& staging, const fs::path& target) {
    try {
        // Beside the target usually means on the same file system, where Commit can rename files
        // instead of copying them.
        staging.emplace(target.parent_path(), "." + target.filename().string() + ".modcrate-unpack-");
    } catch (const CError&) {
        staging.emplace(target, ".modcrate-unpack-");
    }
}

}  // namespace

// What Commit needs to take one placed file back.
struct CArchiveStaging::SMoved {
    fs::path staged;  // where it was in the staging folder
    fs::path placed;  // where it is now
    bool copied;
};

CArchiveStaging::CArchiveStaging(const std::string& archive, const std::string& dir,
                                 const ArchiveProgressFn& progress, const SArchiveLimits& limits)
    : target_(fs::absolute(dir).lexically_normal()) {
    // A path ending in "/" has an empty file name; dropping it makes parent_path give the real
    // parent and the staging folder a proper name.
    if (target_.has_filename() == false) target_ = target_.parent_path();
    // The folders made for the target go again unless the import succeeds.
    for (fs::path p = target_; !p.empty() && p != p.root_path(); p = p.parent_path()) {
        std::error_code ec;
        // symlink_status does not follow links, so even a dangling link counts as existing and
        // ends the walk.
        if (fs::exists(fs::symlink_status(p, ec))) break;
        // Inserted at the front, so that parents come first: with only "/srv" there, "/srv/a/b"
        // gives "/srv/a" and then "/srv/a/b".
        madeFolders_.insert(madeFolders_.begin(), p);
    }
    for (const fs::path& p : madeFolders_)
        if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) {
            // The cleanup's own calls may change errno, so the cause is saved first.
            const int error = errno;
            RemoveMadeFolders();
            FailAt(p, error);
        }
    try {
        MakeStagingFolder(staging_, target_);
        report_ = CExtractor(archive, staging_->Path(), progress, limits).Run();
    } catch (...) {
        // The destructor does not run when a constructor throws, so the cleanup is repeated here.
        // The staging folder goes first, as it may lie in one of the made folders, which rmdir
        // removes only when empty.
        staging_.reset();
        RemoveMadeFolders();
        throw;
    }
}

CArchiveStaging::~CArchiveStaging() {
    if (!committed_) {
        staging_.reset();
        RemoveMadeFolders();
    }
}

void CArchiveStaging::RemoveMadeFolders() {
    // Backwards, so children go before their parents. rmdir leaves a folder that holds anything,
    // so files put there by others survive; its failure is ignored.
    for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
    madeFolders_.clear();
}

// Moves the accepted files from staging into the target, in report order, and calls then last. If
// a step or then throws, the files already placed are taken back and the exception goes on to the
// caller.
void CArchiveStaging::Commit(const std::function<void()>& then) {
    std::vector<SMoved> moved;
    const auto undo = [&] {
        // Newest first. A copied file has no staged original left and is just deleted; a moved one
        // returns to the staging folder. Both must happen before the made folders can be removed
        // as empty.
        for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
            if (it->copied)
                ::unlink(it->placed.c_str());
            else
                ::rename(it->placed.c_str(), it->staged.c_str());
        }
        RemoveMadeFolders();
    };
    try {
        // Everything below is opened relative to this descriptor, so replacing a folder on the
        // target's own path midway does not redirect the files.
        const FdClose root(::open(target_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (root.fd < 0) FailAt(target_, errno);
        for (const SArchiveItem& item : report_.items) {
            // An opened UMOD package has no path, its files being items of their own.
            if (item.refused || item.path.empty()) continue;
            const bool folder = item.kind == EArchiveEntryKind::Directory;
            // Walk the folders from the target down, making what is missing
            // and following no link that is there.
            std::optional<FdClose> owned;
            // Borrowed: the descriptor belongs to root or to owned, and the next step down
            // replaces it.
            int at = root.fd;
            fs::path shown = target_;
            std::size_t start = 0;
            for (;;) {
                const std::size_t slash = item.path.find('/', start);
                const std::string part =
                    item.path.substr(start, slash == std::string::npos ? slash : slash - start);
                shown /= part;
                if (slash == std::string::npos && !folder) {
                    const fs::path staged = staging_->Path() / item.path;
                    const bool copied = MoveNoReplace(staged, at, part, shown);
                    // Recorded at once, so that a failure on the next item can undo this one.
                    moved.push_back({staged, shown, copied});
                    break;
                }
                // Only folders created here join madeFolders_; one that was there before gives
                // EEXIST and is never removed by the undo. Children are appended after their
                // parents, as RemoveMadeFolders expects.
                if (::mkdirat(at, part.c_str(), 0755) == 0)
                    madeFolders_.push_back(shown);
                else if (errno != EEXIST)
                    FailAt(shown, errno);
                // Opened even if just made, without following a link, so a link in the target
                // cannot lead files elsewhere.
                const int next = ::openat(at, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (next < 0) {
                    if (errno == ELOOP || errno == ENOTDIR)
                        throw CError(shown.string(),
                                     "Not a folder (a link is not followed); nothing unpacked");
                    FailAt(shown, errno);
                }
                // Closes the previous folder, which is no longer needed now that the next one is
                // open.
                owned.emplace(next);
                at = next;
                // Only a folder item gets here on its last part; a file has left the loop after
                // its move.
                if (slash == std::string::npos) break;
                start = slash + 1;
            }
        }
        // Runs while everything can still be undone, so the caller can tie a step of its own to
        // the import by throwing on failure.
        if (then) then();
    } catch (...) {
        undo();
        throw;
    }
    // From here on the destructor leaves the made folders in place; the list is cleared since they
    // now belong to the release.
    committed_ = true;
    madeFolders_.clear();
}

SArchiveReport ExtractArchive(const std::string& archive, const std::string& dir,
                              const ArchiveProgressFn& progress, const SArchiveLimits& limits) {
    // If Commit throws, the destructor of staging removes the staging folder on the way out.
    CArchiveStaging staging(archive, dir, progress, limits);
    staging.Commit();
    return staging.Report();
}
