// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The archive library's readers: UMOD packages through CUmodReader, every
// other kind through libarchive.
#include "archive/read/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "archive/read/UmodReader.h"
#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/Text.h"

namespace {

// Opens an archive by path and walks its entries one at a time, behind one interface whatever the
// kind. OpenArchive tries the UMOD reader when the file carries that trailer, and otherwise hands
// the path to a libarchive stream. There the caller loops on NextEntry and may pull the current
// entry's bytes with ReadData before asking for the next. The first header settles the format,
// which decides how entries are named and what is checked at the end. A false from that reader's
// NextEntry therefore means the closing checks passed too; failures leave as CError naming the
// archive.
constexpr std::size_t kReadBlock = 1 << 16;
// A ZIP64 archive's end record leaves its counts to the ZIP64 record.
constexpr std::uint64_t kZip64Count = 0xFFFF;

// The number of entries the end record of a ZIP archive states, when the
// record is there (within the last 64 KiB and 22 bytes, a comment included)
// and its central directory lies before it, inside the file.
std::optional<std::uint64_t> ZipCentralCount(const std::string& path) {
    // A handle of its own leaves libarchive's position in the same file untouched.
    const CFileHandle file = CFileHandle::Open(path, "rb");
    std::FILE* f = file.get();
    if (!f) return std::nullopt;
    if (std::fseek(f, 0, SEEK_END) != 0) return std::nullopt;
    const long size = std::ftell(f);
    constexpr long kRecord = 22;
    // At most 65557 bytes are read, however large the file. A failed ftell gives -1, which makes
    // tail -1 and is caught by the check against kRecord.
    const long tail = std::min<long>(size, kRecord + 0xFFFF);
    if (tail < kRecord || std::fseek(f, size - tail, SEEK_SET) != 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(tail), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) return std::nullopt;
    const auto u16 = [&](std::size_t at) {
        // Going through unsigned char keeps bytes from 0x80 up from turning negative; the low byte
        // comes first, so 34 12 (hex) reads as 0x1234.
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at]) |
                                          (static_cast<unsigned char>(bytes[at + 1]) << 8));
    };
    const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
    // Searches backwards from the last place where a whole record fits, so the match nearest the
    // end wins and the field reads below stay inside bytes. With a 1000-byte file the first offset
    // tried is 978; with a 22-byte file only 0 is tried.
    for (std::size_t at = bytes.size() - kRecord + 1; at-- > 0;) {
        if (u32(at) != 0x06054b50u) continue;
        const std::uint64_t count = u16(at + 10);
        const std::uint64_t cdSize = u32(at + 12), cdOffset = u32(at + 16);
        const std::uint64_t recordAt = static_cast<std::uint64_t>(size - tail) + at;
        // One field at its maximum is enough to give up on a count; AtEnd takes this value as
        // "present, but not comparable".
        if (count == kZip64Count || cdSize == 0xFFFFFFFFu || cdOffset == 0xFFFFFFFFu) return kZip64Count;
        // Both fields are below 2^32, so the 64-bit sum cannot wrap. A directory at 900 of 78
        // bytes passes for a record at 978, one of 79 bytes does not.
        if (cdOffset + cdSize > recordAt) return std::nullopt;
        return count;
    }
    return std::nullopt;
}

struct ArchiveFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};

// Forward-only reader over one libarchive handle, which it owns. The format is unknown, and
// GetFormat empty, until the first NextEntry has succeeded.
class CLibArchiveReader : public IArchiveReader {
public:
    explicit CLibArchiveReader(const std::string& path) : path_(path), archive_(archive_read_new()) {
        if (!archive_) throw CError::File(path_, "Out of memory");
        struct archive* a = archive_.get();
        archive_read_support_filter_gzip(a);
        archive_read_support_filter_bzip2(a);
        archive_read_support_filter_xz(a);
        archive_read_support_filter_lzma(a);
        archive_read_support_format_zip(a);
        archive_read_support_format_7zip(a);
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
        archive_read_support_format_tar(a);
        // A single compressed file (Foo.umod.gz); accepted only with a filter.
        archive_read_support_format_raw(a);
        // ZIP names without the UTF-8 flag are in the authors' Windows code page.
        archive_read_set_format_option(a, "zip", "hdrcharset", "CP1252");
        // Fail may throw from here: archive_ is already constructed, so its deleter still frees
        // the handle.
        if (archive_read_open_filename(a, path_.c_str(), kReadBlock) != ARCHIVE_OK) Fail();
    }

    bool NextEntry(SArchiveEntry& entry) override {
        struct archive_entry* e = nullptr;
        const int status = archive_read_next_header(archive_.get(), &e);
        if (status == ARCHIVE_EOF) {
            AtEnd();
            return false;
        }
        // ARCHIVE_WARN itself passes, as the entry is still usable; the codes below it are
        // failures.
        if (status < ARCHIVE_WARN) Fail();
        ++entries_;
        // libarchive settles format and filters while reading the first header, so FormatName
        // cannot run sooner. It also sets raw_, which the naming below depends on.
        if (first_) {
            first_ = false;
            format_ = FormatName();
        }
        // Clears what the caller's object held from the previous entry, such as a link target or a
        // date.
        entry = SArchiveEntry{};
        if (raw_) {
            // The compressed file's own name without its compression suffix.
            entry.name = std::filesystem::path(path_).stem().string();
            entry.kind = EArchiveEntryKind::File;
            return true;
        }
        // The UTF-8 form is null when the name cannot be converted; the stored bytes are then
        // used, and an empty name if there are none.
        const char* name = archive_entry_pathname_utf8(e);
        if (!name) name = archive_entry_pathname(e);
        entry.name = name ? name : "";
        // Tested before the file type, because a hard link is known by its target and its type may
        // look like that of a regular file.
        if (archive_entry_hardlink(e)) {
            entry.kind = EArchiveEntryKind::Hardlink;
            entry.linkTarget = archive_entry_hardlink(e);
        } else {
            switch (archive_entry_filetype(e)) {
                case AE_IFREG:
                    entry.kind = EArchiveEntryKind::File;
                    break;
                case AE_IFDIR:
                    entry.kind = EArchiveEntryKind::Directory;
                    break;
                case AE_IFLNK:
                    entry.kind = EArchiveEntryKind::Symlink;
                    break;
                case AE_IFCHR:
                case AE_IFBLK:
                    entry.kind = EArchiveEntryKind::Device;
                    break;
                case AE_IFIFO:
                    entry.kind = EArchiveEntryKind::Fifo;
                    break;
                case AE_IFSOCK:
                    entry.kind = EArchiveEntryKind::Socket;
                    break;
                default:
                    entry.kind = EArchiveEntryKind::Other;
                    break;
            }
            if (const char* target = archive_entry_symlink(e)) entry.linkTarget = target;
        }
        if (archive_entry_size_is_set(e) && archive_entry_size(e) >= 0)
            entry.size = static_cast<std::uint64_t>(archive_entry_size(e));
        entry.encrypted = archive_entry_is_encrypted(e);
        if (archive_entry_mtime_is_set(e)) entry.mtime = static_cast<std::int64_t>(archive_entry_mtime(e));
        return true;
    }

    std::size_t ReadData(void* buffer, std::size_t count) override {
        const la_ssize_t n = archive_read_data(archive_.get(), buffer, count);
        // Stricter than NextEntry: even a warning ends the reading here. Zero is not an error but
        // the end of the entry's data.
        if (n < 0) Fail();
        return static_cast<std::size_t>(n);
    }

    std::string GetFormat() const override { return format_; }
    std::uint64_t GetPosition() const override {
        // Filter -1 is the one next to the file, so this counts compressed bytes taken from disk,
        // not unpacked ones.
        const la_int64_t n = archive_filter_bytes(archive_.get(), -1);
        return n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }

private:
    // What the end of the entries says of the archive: one without any
    // entry is no release (a gzip of zeros reads as an empty TAR); a ZIP
    // must end with the central directory of the entries read.
    void AtEnd() const {
        if (entries_ == 0) throw CError::File(path_, "Holds no entries (an empty or damaged archive)");
        // A ZIP inside a compression filter has a format such as "ZIP+gzip" and is passed over,
        // since the end of the file on disk is then not the end of the ZIP.
        if (format_ != "ZIP") return;
        const std::optional<std::uint64_t> listed = ZipCentralCount(path_);
        if (!listed)
            throw CError::File(path_, "Damaged ZIP archive: its central directory is missing or cut");
        // For example, 12 listed and 11 read is an error.
        if (*listed != kZip64Count && *listed != entries_)
            throw CError::File(path_, "Damaged ZIP archive: its central directory lists " +
                                          std::to_string(*listed) + " entries, it holds " +
                                          std::to_string(entries_));
    }

    // Call it right after the failing library call, while the handle still holds that call's error
    // text.
    [[noreturn]] void Fail() const {
        const char* text = archive_error_string(archive_.get());
        if (!text || !*text) text = "Damaged archive";
        // The library's "Unrecognized archive format" is said in our words.
        if (first_ && std::string_view(text).find("Unrecognized archive format") != std::string_view::npos)
            throw CError::File(path_, "Not an archive of a known kind");
        throw CError::File(path_, text);
    }

    // Called once, at the first header. Besides giving the name it sets raw_ for a lone compressed
    // file, and it throws for kinds that are not accepted.
    std::string FormatName() {
        struct archive* a = archive_.get();
        std::string name;
        // The mask drops the variant bits, so ustar and pax archives both count as TAR.
        switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
            case ARCHIVE_FORMAT_ZIP:
                name = "ZIP";
                break;
            case ARCHIVE_FORMAT_7ZIP:
                name = "7z";
                break;
            case ARCHIVE_FORMAT_RAR:
                name = "RAR";
                break;
            case ARCHIVE_FORMAT_RAR_V5:
                name = "RAR5";
                break;
            case ARCHIVE_FORMAT_TAR:
                name = "TAR";
                break;
            case ARCHIVE_FORMAT_RAW:
                raw_ = true;
                break;
            default:
                throw CError::File(path_, "Not an archive of a known kind");
        }
        const char* filter = nullptr;
        // Filter 0 is the one nearest the format; without compression no case matches and filter
        // stays null.
        switch (archive_filter_code(a, 0)) {
            case ARCHIVE_FILTER_GZIP:
                filter = "gzip";
                break;
            case ARCHIVE_FILTER_BZIP2:
                filter = "bzip2";
                break;
            case ARCHIVE_FILTER_XZ:
                filter = "xz";
                break;
            case ARCHIVE_FILTER_LZMA:
                filter = "lzma";
                break;
            default:
                break;
        }
        if (raw_) {
            // The raw format accepts any bytes at all, so without a filter the file was simply not
            // recognised.
            if (!filter) throw CError::File(path_, "Not an archive of a known kind");
            // A single compressed file is a UMOD package (Foo.umod.gz); any
            // other is a TAR archive too damaged to be read as one.
            if (!IsUmodName(std::filesystem::path(path_).stem().string()))
                throw CError::File(path_, std::string("Damaged archive: the ") + filter +
                                              " file holds no TAR archive or UMOD package");
            return filter;
        }
        // A gzipped TAR gives "TAR+gzip", a plain one "TAR".
        return filter ? name + "+" + filter : name;
    }

    std::string path_;
    std::unique_ptr<struct archive, ArchiveFree> archive_;
    bool first_ = true;
    bool raw_ = false;
    // Headers read so far, compared in AtEnd with the count the ZIP states.
    std::uint64_t entries_ = 0;
    std::string format_;
};

}  // namespace

const char* ArchiveEntryKindName(EArchiveEntryKind kind) {
    switch (kind) {
        case EArchiveEntryKind::File:
            return "file";
        case EArchiveEntryKind::Directory:
            return "directory";
        case EArchiveEntryKind::Symlink:
            return "symlink";
        case EArchiveEntryKind::Hardlink:
            return "hardlink";
        case EArchiveEntryKind::Device:
            return "device";
        case EArchiveEntryKind::Fifo:
            return "fifo";
        case EArchiveEntryKind::Socket:
            return "socket";
        case EArchiveEntryKind::Other:
            break;
    }
    // Reached for Other and for a value outside the enumeration, so the result is never null.
    return "other";
}

bool IsUmodName(const std::string& name) {
    const auto endsWith = [&](std::string_view suffix) {
        // The length check comes first, as the subtraction would wrap for a name shorter than the
        // suffix.
        return name.size() >= suffix.size() &&
               StrEqualNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
    };
    return endsWith(".umod") || endsWith(".ut2mod");
}

// The caller owns the reader. For a file with the trailer that fails to open as UMOD, the name
// decides: "Foo.umod" passes the error on, "Foo.zip" goes to libarchive.
std::unique_ptr<IArchiveReader> OpenArchive(const std::string& path) {
    CArchiveSpool file = CArchiveSpool::OpenFile(path);
    if (CUmodReader::HasTrailer(file)) {
        try {
            return std::make_unique<CUmodReader>(std::move(file));
        } catch (const CError&) {
            // The magic alone may be chance in another kind of archive.
            if (IsUmodName(path)) throw;
        }
    }
    // Opens the path afresh, since file may have been moved from in the failed attempt.
    return std::make_unique<CLibArchiveReader>(path);
}
