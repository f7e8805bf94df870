// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The archive library's readers: UMOD packages through CUmodReader, every
// other kind through libarchive.
#include "archive/ArchiveReader.h"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>

#include "archive/UmodReader.h"
#include "foundation/Error.h"
#include "foundation/Text.h"

namespace {

constexpr std::size_t kReadBlock = 1 << 16;

struct ArchiveFree {
    void operator()(struct archive* a) const { archive_read_free(a); }
};

class CLibArchiveReader : public IArchiveReader {
public:
    explicit CLibArchiveReader(const std::string& path) : path_(path), archive_(archive_read_new()) {
        if (!archive_) throw CError(path_, "Out of memory");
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
        if (archive_read_open_filename(a, path_.c_str(), kReadBlock) != ARCHIVE_OK) Fail();
    }

    bool NextEntry(SArchiveEntry& entry) override {
        struct archive_entry* e = nullptr;
        const int status = archive_read_next_header(archive_.get(), &e);
        if (status == ARCHIVE_EOF) return false;
        if (status < ARCHIVE_WARN) Fail();
        if (first_) {
            first_ = false;
            format_ = FormatName();
        }
        entry = SArchiveEntry{};
        if (raw_) {
            // The compressed file's own name without its compression suffix.
            entry.name = std::filesystem::path(path_).stem().string();
            entry.kind = EArchiveEntryKind::File;
            return true;
        }
        const char* name = archive_entry_pathname_utf8(e);
        if (!name) name = archive_entry_pathname(e);
        entry.name = name ? name : "";
        if (archive_entry_hardlink(e)) {
            entry.kind = EArchiveEntryKind::Hardlink;
            entry.linkTarget = archive_entry_hardlink(e);
        } else {
            switch (archive_entry_filetype(e)) {
                case AE_IFREG: entry.kind = EArchiveEntryKind::File; break;
                case AE_IFDIR: entry.kind = EArchiveEntryKind::Directory; break;
                case AE_IFLNK: entry.kind = EArchiveEntryKind::Symlink; break;
                case AE_IFCHR:
                case AE_IFBLK: entry.kind = EArchiveEntryKind::Device; break;
                case AE_IFIFO: entry.kind = EArchiveEntryKind::Fifo; break;
                case AE_IFSOCK: entry.kind = EArchiveEntryKind::Socket; break;
                default: entry.kind = EArchiveEntryKind::Other; break;
            }
            if (const char* target = archive_entry_symlink(e)) entry.linkTarget = target;
        }
        if (archive_entry_size_is_set(e) && archive_entry_size(e) >= 0)
            entry.size = static_cast<std::uint64_t>(archive_entry_size(e));
        entry.encrypted = archive_entry_is_encrypted(e);
        return true;
    }

    std::size_t ReadData(void* buffer, std::size_t count) override {
        const la_ssize_t n = archive_read_data(archive_.get(), buffer, count);
        if (n < 0) Fail();
        return static_cast<std::size_t>(n);
    }

    std::string GetFormat() const override { return format_; }
    std::uint64_t GetPosition() const override {
        const la_int64_t n = archive_filter_bytes(archive_.get(), -1);
        return n > 0 ? static_cast<std::uint64_t>(n) : 0;
    }

private:
    [[noreturn]] void Fail() const {
        const char* text = archive_error_string(archive_.get());
        if (!text || !*text) text = "Damaged archive";
        // The library's "Unrecognized archive format" is said in our words.
        if (first_ && std::string_view(text).find("Unrecognized archive format") != std::string_view::npos)
            throw CError(path_, "Not an archive of a known kind");
        throw CError(path_, text);
    }

    std::string FormatName() {
        struct archive* a = archive_.get();
        std::string name;
        switch (archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) {
            case ARCHIVE_FORMAT_ZIP: name = "ZIP"; break;
            case ARCHIVE_FORMAT_7ZIP: name = "7z"; break;
            case ARCHIVE_FORMAT_RAR: name = "RAR"; break;
            case ARCHIVE_FORMAT_RAR_V5: name = "RAR5"; break;
            case ARCHIVE_FORMAT_TAR: name = "TAR"; break;
            case ARCHIVE_FORMAT_RAW: raw_ = true; break;
            default: throw CError(path_, "Not an archive of a known kind");
        }
        const char* filter = nullptr;
        switch (archive_filter_code(a, 0)) {
            case ARCHIVE_FILTER_GZIP: filter = "gzip"; break;
            case ARCHIVE_FILTER_BZIP2: filter = "bzip2"; break;
            case ARCHIVE_FILTER_XZ: filter = "xz"; break;
            case ARCHIVE_FILTER_LZMA: filter = "lzma"; break;
            default: break;
        }
        if (raw_) {
            if (!filter) throw CError(path_, "Not an archive of a known kind");
            return filter;
        }
        return filter ? name + "+" + filter : name;
    }

    std::string path_;
    std::unique_ptr<struct archive, ArchiveFree> archive_;
    bool first_ = true;
    bool raw_ = false;
    std::string format_;
};

}  // namespace

const char* ArchiveEntryKindName(EArchiveEntryKind kind) {
    switch (kind) {
        case EArchiveEntryKind::File: return "file";
        case EArchiveEntryKind::Directory: return "directory";
        case EArchiveEntryKind::Symlink: return "symlink";
        case EArchiveEntryKind::Hardlink: return "hardlink";
        case EArchiveEntryKind::Device: return "device";
        case EArchiveEntryKind::Fifo: return "fifo";
        case EArchiveEntryKind::Socket: return "socket";
        case EArchiveEntryKind::Other: break;
    }
    return "other";
}

bool IsUmodName(const std::string& name) {
    const auto endsWith = [&](std::string_view suffix) {
        return name.size() >= suffix.size() && StrEqualNoCase(std::string_view(name).substr(name.size() - suffix.size()), suffix);
    };
    return endsWith(".umod") || endsWith(".ut2mod");
}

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
    return std::make_unique<CLibArchiveReader>(path);
}
