// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/ZipDeflate.h"

#include <memory>
#include <string>

#include "foundation/Error.h"

namespace {

// The level of ZIP archives at the best compression. bench_archive's release
// tree, each file in 1 MiB chunks, libdeflate 1.14, one core (50 MB; zip -r
// -9 makes 27.58 MB with 2.78 CPU s): level 9 gives 27.57 MB in 0.85 s, 10
// 25.81 MB in 2.93 s, 11 25.80 MB in 3.43 s, 12 a little less again in
// more. Only the near-optimal parsers (10 and up) come under 0.98 of zip's
// size (10: 0.936); 10 is the fastest of them and over two cores takes
// about 0.6 of zip's time, 11 would not.
constexpr int kZipBestLevel = 10;

zip_deflate_result_s ResultOf(const deflate_totals_s& t) {
    zip_deflate_result_s r;
    r.written = t.totalOut;
    r.cancelled = t.cancelled;
    if (!t.cancelled) {
        r.crc32 = t.crc32;
        r.compressedSize = t.totalOut;
        r.uncompressedSize = t.totalIn;
    }
    return r;
}

}  // namespace

int ZipEngineLevel(int level) {
    if (level <= 0) return 0;
    return level >= 8 ? kZipBestLevel : level;
}

CZipDeflate::CZipDeflate(unsigned threads) : deflate_(threads) {}

bool CZipDeflate::Compress(IZipStream& source, const CZipFlags& flags, CZipNotification* notification,
                           zip_entry_output_s output) {
    try {
        return Run(source, flags, notification, std::move(output));
    } catch (const CDeflateStreamError&) {
        throw;  // named after the entry it came from, which may be an earlier one
    } catch (const CError& error) {
        throw CError::AboutFile(source.GetName(), CError::Wrap("CZipDeflate::Compress", error));
    } catch (...) {
        throw CError(source.GetName(), "CZipDeflate::Compress", "Unknown error");
    }
}

bool CZipDeflate::Run(IZipStream& source, const CZipFlags& flags, CZipNotification* n,
                      zip_entry_output_s output) {
    const std::string name = source.GetName();
    auto out = std::make_shared<zip_entry_output_s>(std::move(output));
    deflate_output_s sink;
    sink.start = [out, n, name](const deflate_totals_s* whole) {
        if (n) {
            n->SetTask("Deflating");
            n->SetFileName(name);
            n->SetFileBytesDone(0);
        }
        if (!out->start) return;
        if (whole) {
            const zip_deflate_result_s result = ResultOf(*whole);
            out->start(&result);
        } else {
            out->start(nullptr);
        }
    };
    sink.data = [out, n](const unsigned char* data, std::size_t size, std::size_t inputBytes) {
        out->data(data, size);
        if (n && inputBytes) {
            n->SetFileBytesDone(static_cast<std::int32_t>(n->GetFileBytesDone() + inputBytes));
            n->SetTotalBytesDone(static_cast<std::uint32_t>(n->GetTotalBytesDone() + inputBytes));
        }
    };
    sink.end = [out, n](const deflate_totals_s& totals) {
        if (n && !totals.cancelled) {
            n->SetTask("");
            n->SetFileName("");
        }
        if (out->end) out->end(ResultOf(totals));
    };
    sink.wrap = [name](const CError& error) {
        return CError::AboutFile(name, CError::Wrap("CZipDeflate::Compress", error));
    };
    deflate_.Begin(ZipEngineLevel(flags.GetLevel()), std::move(sink));
    // The source may give less than asked before its end (a package stream
    // does at its directory), so only IsEof ends it.
    bool cancelled = n && n->IsCancel();
    for (bool ended = false; !cancelled && !ended;) {
        const std::span<unsigned char> space = deflate_.Space();
        const std::size_t got = source.Read(space.data(), space.size());
        ended = got == 0 || source.IsEof();
        deflate_.Commit(got);
        if (n) cancelled = n->IsCancel();
    }
    if (cancelled) {
        deflate_.Cancel();
        return false;
    }
    deflate_.Close();
    return true;
}

std::vector<unsigned char> CZipDeflate::CompressMemory(const void* data, std::size_t size, int level) {
    std::vector<unsigned char> packed;
    CChunkDeflate deflate(1);
    deflate.Begin(ZipEngineLevel(level), [&](const unsigned char* p, std::size_t n, std::size_t) {
        packed.insert(packed.end(), p, p + n);
    });
    deflate.Write(data, size);
    deflate.Finish();
    return packed;
}
