// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/ZipDeflate.h"

#include "foundation/Error.h"

// Feeds a source stream piece by piece into the chunked deflater, whose sink writes the compressed
// bytes to the destination and advances the progress. Compress wraps Run only to put the source's
// name on errors. Run begins a new deflate stream per entry, so one object serves many entries in
// turn, sharing the deflater and the read buffer.
CZipDeflate::CZipDeflate(unsigned threads) : deflate_(threads), in_(kPiece) {}

zip_deflate_result_s CZipDeflate::Compress(IZipStream& source, IZipStream& dest, const CZipFlags& flags,
                                           CZipNotification* notification) {
    try {
        return Run(source, dest, flags, notification);
    } catch (const CError& error) {
        throw CError(source.GetName(), "CZipDeflate::Compress", error.GetMessage());
    } catch (...) {
        throw CError(source.GetName(), "CZipDeflate::Compress", "Unknown error");
    }
}

zip_deflate_result_s CZipDeflate::Run(IZipStream& source, IZipStream& dest, const CZipFlags& flags,
                                      CZipNotification* n) {
    zip_deflate_result_s result;
    bool cancelled = false;
    if (n) {
        n->SetTask("Deflating");
        n->SetFileName(source.GetName());
        n->SetFileBytesDone(0);
        cancelled = n->IsCancel();
    }
    // The sink holds references to locals of Run, so it may only be called until Run returns.
    // Cancel's closing block comes with inputBytes 0: it adds to written but not to the progress.
    deflate_.Begin(
        flags.GetLevel(), [&](const unsigned char* data, std::size_t size, std::size_t inputBytes) {
            if (size) dest.Write(data, size);
            result.written += size;
            if (n && inputBytes) {
                n->SetFileBytesDone(static_cast<std::int32_t>(n->GetFileBytesDone() + inputBytes));
                n->SetTotalBytesDone(static_cast<std::uint32_t>(n->GetTotalBytesDone() + inputBytes));
            }
        });
    // The source may give less than asked before its end (a package stream
    // does at its directory), so only IsEof ends it.
    bool ended = false;
    while (!cancelled && !ended) {
        const std::size_t got = source.Read(in_.data(), kPiece);
        // A read of 0 bytes also ends the loop, as a source may report its end only after such a
        // read.
        ended = got == 0 || source.IsEof();
        result.uncompressedSize += got;
        deflate_.Write(in_.data(), got);
        if (n) cancelled = n->IsCancel();
    }
    // Returns before crc32 and compressedSize are set, so both stay 0 while written holds what
    // reached dest.
    if (cancelled) {
        deflate_.Cancel();
        result.cancelled = true;
        return result;
    }
    deflate_.Finish();
    if (n) {
        n->SetTask("");
        n->SetFileName("");
    }
    result.crc32 = deflate_.GetCrc32();
    result.compressedSize = result.written;
    return result;
}
