// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/Tar.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "archive/EntryName.h"
#include "archive/write/GzipFile.h"
#include "archive/write/ZipStreamTar.h"
#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/NewFile.h"

namespace {

int LastErrno() { return errno ? errno : EIO; }

constexpr std::size_t kPiece = 1 << 20;

// The output file of a plain save; every write and the close are checked,
// failures raise (path, system text).
class CTarOutput {
public:
    explicit CTarOutput(const std::string& path) : path_(path) {
        errno = 0;
        file_.reset(CreateNewStream(path));
        if (!file_) throw CError::System(path, LastErrno());
        std::setvbuf(file_.get(), nullptr, _IOFBF, 1 << 17);
    }
    CTarOutput(const CTarOutput&) = delete;
    CTarOutput& operator=(const CTarOutput&) = delete;

    void Write(const unsigned char* data, std::size_t count) {
        errno = 0;
        if (count && std::fwrite(data, 1, count, file_.get()) != count) throw CError::System(path_, LastErrno());
    }

    void Close() {
        file_.Close(path_);
    }

private:
    std::string path_;
    CFileHandle file_;
};

}  // namespace

CTar::CTar(const CTarFile_l& entries) : entries_(entries) {
    for (const CTarFile& entry : entries_) CheckEntryName(entry.GetName());
}

std::uint64_t CTar::EstimateSize() const {
    std::uint64_t total = 2 * 512;  // the end blocks
    for (const CTarFile& entry : entries_) {
        std::uint64_t size = entry.GetSize();
        if (entry.IsFile()) {
            struct stat st;
            if (::stat(entry.GetSourcePath()->c_str(), &st) != 0)
                throw CError::System(*entry.GetSourcePath(), errno);
            size = static_cast<std::uint64_t>(st.st_size);
        }
        total += size + 512 + (size % 512 ? 512 : 0);
    }
    return total;
}

void CTar::SaveTar(const std::string& path, CZipNotification* notification) { Save(path, false, notification); }
void CTar::SaveGzip(const std::string& path, CZipNotification* notification) { Save(path, true, notification); }

void CTar::Save(const std::string& path, bool gzip, CZipNotification* n) {
    if (n) {
        n->SetTask("Saving TAR archive");
        n->SetTotalFiles(static_cast<std::int32_t>(entries_.size()));
        n->SetFilesDone(0);
        n->SetFileBytes(0);
        n->SetFileBytesDone(0);
        n->SetTotalBytes(static_cast<std::uint32_t>(EstimateSize()));
        n->SetTotalBytesDone(0);
        n->SetDone(false);
        // An earlier cancel stands (see CZip::Save).
    }
    std::remove(path.c_str());
    try {
        // The gzip member at zlib's default level; its done count advances as
        // compressed chunks reach the file, the plain one's per piece.
        std::optional<CGzipFile> packed;
        std::optional<CTarOutput> plain;
        if (gzip) {
            packed.emplace(path, 6);
            if (n)
                packed->SetProgress([n](std::size_t bytes) {
                    n->SetTotalBytesDone(static_cast<std::uint32_t>(n->GetTotalBytesDone() + bytes));
                });
        } else {
            plain.emplace(path);
        }
        CZipStreamTar stream(entries_);
        // Large pieces: file data goes from the disk into them in whole
        // blocks, and from them to the file or the deflate chunks.
        std::vector<unsigned char> buffer(kPiece);
        unsigned char* piece = buffer.data();
        while (!stream.IsEof()) {
            const std::size_t got = stream.Read(piece, kPiece);
            if (n) {
                stream.GiveProgress(*n);
                if (n->IsCancel()) {
                    if (packed) packed->Cancel();
                    break;
                }
                if (plain) n->SetTotalBytesDone(static_cast<std::uint32_t>(n->GetTotalBytesDone() + got));
            }
            if (packed)
                packed->Write(piece, got);
            else
                plain->Write(piece, got);
        }
        if (packed)
            packed->Close();
        else
            plain->Close();
    } catch (...) {
        std::remove(path.c_str());
        throw;
    }
}
