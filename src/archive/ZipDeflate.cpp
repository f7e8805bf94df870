#include "archive/ZipDeflate.h"

#include "archive/Crc32.h"
#include "archive/Deflate.h"
#include "foundation/Error.h"

CZipDeflate::CZipDeflate() : in_(kPiece), out_(kPiece) {}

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
    CDeflate codec;
    CCrc32 crc;
    codec_io_s io;
    io.level = flags.GetLevel();
    bool cancelled = false;
    bool ended = false;  // the source gave its last byte
    if (n) {
        n->SetTask("Deflating");
        n->SetFileName(source.GetName());
        n->SetFileBytesDone(0);
        cancelled = n->IsCancel();
    }
    auto flush = [&] {
        const std::size_t produced = kPiece - io.avail_out;
        if (produced) dest.Write(out_.data(), produced);
        result.written += produced;
    };
    // At least one pass, so that even an empty source gives a deflate stream.
    do {
        if (io.avail_in == 0 && !ended) {
            const std::size_t got = source.Read(in_.data(), kPiece);
            ended = got == 0 || source.IsEof();
            crc.Update(in_.data(), got);
            result.uncompressedSize += got;
            io.next_in = in_.data();
            io.avail_in = static_cast<std::uint32_t>(got);
            if (n && got) {
                n->SetFileBytesDone(static_cast<std::int32_t>(n->GetFileBytesDone() + got));
                n->SetTotalBytesDone(static_cast<std::uint32_t>(n->GetTotalBytesDone() + got));
                cancelled = n->IsCancel();
            }
        }
        io.next_out = out_.data();
        io.avail_out = kPiece;
        codec.Compress(io);
        flush();
    } while (!cancelled && !(ended && io.avail_in == 0));
    bool finished = false;
    while (!finished) {
        io.next_out = out_.data();
        io.avail_out = kPiece;
        finished = codec.End(io);
        flush();
    }
    if (cancelled) {
        result.cancelled = true;
        result.compressedSize = 0;
        return result;
    }
    if (n) {
        n->SetTask("");
        n->SetFileName("");
    }
    result.crc32 = crc.GetValue();
    result.compressedSize = result.written;
    return result;
}
