// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/Zip.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

#include "archive/EntryName.h"
#include "archive/write/ZipDeflate.h"
#include "archive/ZipStreamFile.h"
#include "foundation/Error.h"

namespace {

// Keeps the entries of an archive in two parallel lists, blocks with their data sources and
// central directory headers, and writes them out in order with the directory behind them. Append
// checks an entry and adds it to both lists at the same index; memory entries arrive there already
// compressed, while files and streams are read during Save. Save queues callbacks on one deflater;
// they share the running position and the list of entry starts. The directory is derived from the
// blocks: changes to the entries mark it stale, and it is rebuilt on request, before writing and
// again once the real sizes are known.
constexpr std::uint64_t kMaxField32 = 0xFFFFFFFEu;  // 0xFFFFFFFF marks 64-bit extensions
// Entry counts are 16-bit fields in which 0xFFFF marks 64-bit extensions, so 65534 is the last
// usable count.
constexpr std::size_t kMaxEntries = 0xFFFE;
constexpr const char* kTooBig = "too big for a ZIP: at most 4 GiB \u2212 2 in all";

// Refuses instead of truncating: 4294967294 passes, 4294967295 throws. Some callers use it only
// for the check and drop the result.
std::uint32_t Fit32(std::uint64_t value) {
    if (value > kMaxField32) throw CError(kTooBig);
    return static_cast<std::uint32_t>(value);
}

// The position counts bytes from the start of the archive, so offsets can be had even from a
// destination that cannot tell its own position.
void WriteBytes(IZipStream& dest, const ZipBytes& bytes, std::uint64_t& position) {
    dest.Write(bytes.data(), bytes.size());
    position += bytes.size();
}

struct stat StatOrThrow(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) throw CError::System(path, errno);
    return st;
}

}  // namespace

std::uint64_t CZipFileBlock::GetSize() const {
    // A file or stream entry holds no data here, so its size comes from the header, which says 0
    // until the entry has been written. The 12 bytes are the descriptor's CRC-32 and two sizes,
    // four bytes each.
    const std::uint64_t data = IsCompressed() ? fileData.GetSize() : localHeader.compressedSize.Get();
    return localHeader.GetSize() + data + (localHeader.bitFlag.HasDataDescriptor() ? 12 : 0);
}

void CZip::Reserve(std::size_t entries) {
    blocks_.reserve(entries);
    centralDir_.headers.reserve(entries);
}

// The reference returned points into blocks_ and holds only until the list next changes.
CZipFileBlock& CZip::Append(const CZipFlags& flags, const std::string& name, std::uint64_t size, std::time_t time) {
    CheckEntryName(name);
    // Each refusal names the entry and the format's limit.
    if (name.size() > 0xFFFF) throw CError(name.substr(0, 60) + "...", "name too long for a ZIP: at most 65535 bytes");
    if (size > kMaxField32) throw CError(name, "too big for a ZIP: at most 4 GiB \u2212 2 per file");
    const std::uint32_t size32 = static_cast<std::uint32_t>(size);
    // A second entry of the same name replaces the first and goes to the end of the list. The name
    // and size checks come earlier, so an entry they refuse leaves the old one in place.
    if (nameCounts_.count(name)) Remove(name);
    // Checked after the removal, so that a full archive can still have an entry replaced: 65534
    // entries drop to 65533 and the new one fits.
    if (blocks_.size() >= kMaxEntries) throw CError(name, "too many entries for a ZIP: at most 65534");

    CZipFileBlock block;
    block.flags = flags;
    CZipLocalFileHeader& local = block.localHeader;
    local.bitFlag.SetOption(flags.GetOption());
    local.bitFlag.SetUtf8(IsUtf8EntryName(name));
    local.dateTime.Set(time);
    local.uncompressedSize.Set(size32);
    local.nameLength.Set(static_cast<std::uint16_t>(name.size()));
    local.name.SetText(name);

    CZipFileHeader central;
    central.bitFlag.SetOption(flags.GetOption());
    central.bitFlag.SetUtf8(IsUtf8EntryName(name));
    central.dateTime.Set(time);
    central.uncompressedSize.Set(size32);
    central.nameLength.Set(static_cast<std::uint16_t>(name.size()));
    central.name.SetText(name);

    // Both lists must grow together, since Remove and UpdateCentralDir pair header k with block k.
    centralDir_.headers.push_back(std::move(central));
    blocks_.push_back(std::move(block));
    ++nameCounts_[name];
    centralDirStale_ = true;
    return blocks_.back();
}

void CZip::AddFile(const CZipFlags& flags, const std::string& path, const std::string& name) {
    // This size is only provisional: SetResult records what was really read when the archive is
    // saved.
    const struct stat st = StatOrThrow(path);
    CZipFileBlock& block = Append(flags, name, static_cast<std::uint64_t>(st.st_size), st.st_mtime);
    block.sourcePath = path;
}

void CZip::AddMemory(const CZipFlags& flags, const void* data, std::size_t length, const std::string& name) {
    if (!data) length = 0;
    // Append makes the same check, but only after the compression; here an oversized block is
    // refused before that work is done.
    if (length > kMaxField32) throw CError(name, "too big for a ZIP: at most 4 GiB \u2212 2 per file");
    ZipBytes packed = CZipDeflate::CompressMemory(data, length, 8);
    // Deflate can make incompressible data slightly larger, so the packed size needs its own
    // check. It comes before Append, so a refusal adds nothing.
    const std::uint32_t packedSize = Fit32(packed.size());

    CCrc32 crc;
    crc.Update(data, length);
    CZipFileBlock& block = Append(flags, name, length, std::time(nullptr));
    block.localHeader.crc32.crc = crc;
    block.localHeader.compressedSize.Set(packedSize);
    block.fileData.data.Take(std::move(packed));
    // The last header is the one Append has just added for this entry.
    CZipFileHeader& central = centralDir_.headers.back();
    central.crc32.crc = crc;
    central.compressedSize.Set(packedSize);
}

void CZip::AddStream(const CZipFlags& flags, IZipStream& stream, std::int64_t size, const std::string& name) {
    // A negative size is recorded as 0; the size really read replaces it during Save.
    CZipFileBlock& block = Append(flags, name, static_cast<std::uint64_t>(std::max<std::int64_t>(size, 0)),
                                  std::time(nullptr));
    block.sourceStream = &stream;
}

void CZip::Remove(const std::string& name) {
    // An unknown name ends here, without a scan of the list and without making the directory
    // stale.
    if (nameCounts_.erase(name) == 0) return;
    // Going backwards, an erase moves only entries already visited: after entry 3 is erased, entry
    // 2 is still at index 2.
    for (std::size_t k = blocks_.size(); k-- > 0;) {
        if (!blocks_[k].localHeader.name.Equals(name)) continue;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(k));
        centralDir_.headers.erase(centralDir_.headers.begin() + static_cast<std::ptrdiff_t>(k));
    }
    centralDirStale_ = true;
}

void CZip::SetComment(const std::string& text) {
    // The comment is not derived from the blocks and UpdateCentralDir leaves it alone, so the
    // directory need not be marked stale.
    CZipEOCD& eocd = centralDir_.eocd;
    if (text.size() > 0xFFFF) throw CError("Archive comment", "too long for a ZIP: at most 65535 bytes");
    eocd.commentLength.Set(static_cast<std::uint16_t>(text.size()));
    eocd.comment.SetText(text);
}

const CZipCentralDir& CZip::GetCentralDir() const {
    if (centralDirStale_) UpdateCentralDir();
    return centralDir_;
}

// Offsets follow from the sizes of the entries before each one; an entry
// not yet written counts its local header only.
void CZip::UpdateCentralDir() const {
    std::uint64_t offset = 0;
    std::uint64_t dirSize = 0;
    for (std::size_t k = 0; k < blocks_.size(); ++k) {
        const CZipLocalFileHeader& local = blocks_[k].localHeader;
        CZipFileHeader& central = centralDir_.headers[k];
        // Entries of 100 and 250 bytes get offsets 0 and 100, and the directory then starts at
        // 350.
        central.localHeaderOffset.Set(Fit32(offset));
        central.compressedSize.Set(local.compressedSize.Get());
        central.crc32.crc = local.crc32.crc;
        central.uncompressedSize.Set(local.uncompressedSize.Get());
        // Readers expect the central flags to match the local ones, the
        // data-descriptor bit included.
        central.bitFlag = local.bitFlag;
        offset += blocks_[k].GetSize();
        dirSize += central.GetSize();
    }
    CZipEOCD& eocd = centralDir_.eocd;
    eocd.thisDisk.Set(0);
    eocd.centralDirDisk.Set(0);
    // The cast cannot lose anything, as Append keeps the count at 65534 or less.
    eocd.entriesThisDisk.Set(static_cast<std::uint16_t>(centralDir_.headers.size()));
    eocd.totalEntries.Set(static_cast<std::uint16_t>(centralDir_.headers.size()));
    eocd.centralDirOffset.Set(Fit32(offset));
    eocd.centralDirSize.Set(Fit32(dirSize));
    // Cleared last, so that a directory refused by Fit32 stays stale and is computed again at the
    // next request.
    centralDirStale_ = false;
}

void CZip::Save(const std::string& path, CZipNotification* notification) {
    CZipStreamFile file(path);
    file.CreateNew();
    Save(file, notification);
    file.Close();
}

void CZip::Save(IZipStream& dest, CZipNotification* n) {
    std::uint64_t totalSize = 0;
    for (const CZipFileBlock& block : blocks_) totalSize += block.localHeader.uncompressedSize.Get();
    if (n) {
        n->SetTask("Saving to disk");
        n->SetFileName("");
        n->SetTotalBytes(static_cast<std::uint32_t>(totalSize));
        n->SetFileBytes(0);
        n->SetTotalFiles(static_cast<std::int32_t>(blocks_.size()));
        n->SetFilesDone(0);
        n->SetTotalBytesDone(0);
        n->SetFileBytesDone(0);
        // A cancel made while the job was still collecting entries stands:
        // the job clears the flag when it starts, not the container.
    }
    UpdateCentralDir();  // offsets that cannot be written fail before anything is
    std::uint64_t position = 0;
    std::vector<std::uint64_t> starts;  // where each written entry really begins
    {
        // Entries are compressed several at a time and written in order.
        CZipDeflate deflater;
        // The callbacks point to the blocks, so the list must not change until the deflater is
        // flushed.
        for (CZipFileBlock& block : blocks_) {
            if (n && n->IsCancel()) break;
            if (block.IsCompressed()) {
                // Data compressed earlier still waits its turn in the queue, otherwise it could
                // land in front of a streamed entry that precedes it.
                deflater.Then([&dest, &position, &starts, n, b = &block] {
                    // Called for its check alone: an entry that would start beyond the limit fails
                    // before any of its bytes are written.
                    Fit32(position);
                    starts.push_back(position);
                    if (n) {
                        n->SetFileBytes(static_cast<std::int32_t>(b->localHeader.uncompressedSize.Get()));
                        n->SetFileBytesDone(0);
                    }
                    ZipBytes bytes;
                    b->localHeader.Write(bytes);
                    b->fileData.data.Write(bytes);
                    if (b->localHeader.bitFlag.HasDataDescriptor()) b->dataDescriptor.Write(bytes);
                    WriteBytes(dest, bytes, position);
                    if (n) n->SetFilesDone(n->GetFilesDone() + 1);
                });
            } else if (!WriteStreamed(block, dest, position, starts, deflater, n)) {
                break;
            }
        }
        // The starts, the position and the block sizes are complete only when the queued callbacks
        // have run, so this has to come before they are used below.
        deflater.Flush();
    }
    // The sizes the written entries now have; the offsets are equal to the
    // computed ones, except after a cancel left an entry's recorded size
    // short of the bytes it wrote.
    UpdateCentralDir();
    // Entries are written in list order, so start k belongs to header k; after a cancel there may
    // be fewer starts than headers.
    for (std::size_t k = 0; k < starts.size(); ++k) centralDir_.headers[k].localHeaderOffset.Set(Fit32(starts[k]));
    centralDir_.eocd.centralDirOffset.Set(Fit32(position));
    ZipBytes bytes;
    for (const CZipFileHeader& header : centralDir_.headers) header.Write(bytes);
    centralDir_.digitalSignature.Write(bytes);
    centralDir_.eocd.Write(bytes);
    WriteBytes(dest, bytes, position);
}

// Reads the entry's source and queues it; its header and data are written
// when its turn comes. False when a cancel stopped it.
bool CZip::WriteStreamed(CZipFileBlock& block, IZipStream& dest, std::uint64_t& position,
                         std::vector<std::uint64_t>& starts, CZipDeflate& deflater, CZipNotification* n) {
    // The file closes when this method returns, so Compress has to be done reading by then; the
    // callbacks never touch the source.
    std::optional<CZipStreamFile> file;
    IZipStream* source = block.sourceStream;
    if (!source) {
        file.emplace(*block.sourcePath);
        file->OpenRead();
        source = &*file;
    }
    // The callbacks run after this call, while later entries are read.
    const bool seekable = dest.CanSeek();
    // Shared between the start and end callbacks, which outlive this method's locals.
    auto start = std::make_shared<std::int64_t>(0);  // of the local header, for its rewrite
    auto rewrite = std::make_shared<bool>(seekable);
    CZipFileBlock* b = &block;
    IZipStream* d = &dest;
    std::uint64_t* at = &position;
    std::vector<std::uint64_t>* written = &starts;
    zip_entry_output_s output;
    output.start = [b, d, at, written, n, seekable, start, rewrite](const zip_deflate_result_s* whole) {
        CZipLocalFileHeader& local = b->localHeader;
        std::uint64_t& position = *at;
        Fit32(position);
        written->push_back(position);
        if (n) {
            n->SetFileBytes(static_cast<std::int32_t>(local.uncompressedSize.Get()));
            n->SetFileBytesDone(0);
        }
        // Set on every save, because the block keeps the flag, CRC-32 and size of an earlier save,
        // perhaps to another kind of destination. It must precede the header's writing, which
        // includes the flag.
        local.bitFlag.SetDataDescriptor(!seekable);
        local.crc32.crc.Reset();
        local.compressedSize.Set(0);
        // An entry whose data is all at hand gets its final header at once.
        if (seekable && whole) {
            // The header is final now, so the end callback must not go back to it.
            SetResult(local, *whole);
            *rewrite = false;
        }
        // Tell gives the destination's own position, needed for Seek; it differs from the archive
        // position if the archive does not begin at the destination's start.
        if (*rewrite) *start = d->Tell();
        ZipBytes bytes;
        local.Write(bytes);
        WriteBytes(*d, bytes, position);
    };
    output.data = [d, at](const unsigned char* data, std::size_t size) {
        d->Write(data, size);
        *at += size;
    };
    output.end = [b, d, at, n, start, rewrite](const zip_deflate_result_s& result) {
        CZipLocalFileHeader& local = b->localHeader;
        SetResult(local, result);
        ZipBytes bytes;
        if (*rewrite) {
            const std::int64_t end = d->Tell();
            local.Write(bytes);
            d->Seek(*start, 0);
            // Written directly, not through WriteBytes, since these bytes replace ones already
            // counted. The name is unchanged and the other fields have fixed widths, so the new
            // header covers the old one exactly.
            d->Write(bytes.data(), bytes.size());
            // Back to the end of the data, where the next entry begins.
            d->Seek(end, 0);
        } else if (local.bitFlag.HasDataDescriptor()) {
            CZipDataDescriptor& descriptor = b->dataDescriptor;
            descriptor.crc32.crc = local.crc32.crc;
            descriptor.compressedSize.Set(local.compressedSize.Get());
            descriptor.uncompressedSize.Set(local.uncompressedSize.Get());
            descriptor.Write(bytes);
            // Unlike the rewritten header, the descriptor adds bytes to the archive, so the
            // position moves on.
            WriteBytes(*d, bytes, *at);
        }
        if (n && !result.cancelled) n->SetFilesDone(n->GetFilesDone() + 1);
    };
    return deflater.Compress(*source, block.flags, n, std::move(output));
}

// The sizes actually written, even when the source changed since it was added.
void CZip::SetResult(CZipLocalFileHeader& local, const zip_deflate_result_s& result) {
    local.crc32.crc.SetValue(result.crc32);
    local.compressedSize.Set(Fit32(result.compressedSize));
    // A file added at 1000 bytes that has grown to 1200 is recorded as 1200; if a cancel cut it
    // short, the 1000 stays.
    local.uncompressedSize.Set(Fit32(result.cancelled ? local.uncompressedSize.Get() : result.uncompressedSize));
}
