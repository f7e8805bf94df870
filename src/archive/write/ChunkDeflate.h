// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CChunkDeflate: raw deflate streams compressed in fixed-size chunks on a
// pool of worker threads, their output handed on in order.
//
// The input of a stream is cut into chunks of kChunk bytes, counted from the
// start of the stream, never by how the caller hands it over or by timing.
// Each chunk is compressed on its own by libdeflate (level 0 is written as
// stored blocks directly), so the bytes are the same for any number of
// threads. libdeflate ends every chunk with a final block and no byte
// alignment; a worker inflates each chunk once (CDeflateCheck), which checks
// that it gives back its input and finds where its final block starts and
// where its last bit is. Every chunk but a stream's last then has the final
// bit cleared and an empty stored block appended (what a sync flush writes),
// so the chunks, concatenated, are one deflate stream. The CRC-32 of each
// chunk is computed on the worker and combined in order.
//
// Several streams may be in flight at once (ZIP entries): a stream's output
// follows everything queued before it. Memory stays bounded by the thread
// count, not by the input: once too much is in flight the caller waits for
// the oldest chunk, or compresses it itself when no worker has taken it. Buffers and compressor states are
// kept for reuse. The callbacks, progress included, are always called on the calling thread.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "foundation/Error.h"

// The worker threads a deflate stream gets: the machine's cores, or the
// value of MODCRATE_THREADS (1 to 64) when it is set.
unsigned DeflateThreadCount();

// What a finished stream amounts to.
struct deflate_totals_s {
    std::uint32_t crc32 = 0;  // of the input handed on
    std::uint64_t totalIn = 0;
    std::uint64_t totalOut = 0;
    bool cancelled = false;
};

// Where a stream's output goes, in order. Only data is required.
struct deflate_output_s {
    // Just before the stream's first bytes; `whole` holds the stream's
    // totals when those first bytes are all of it, else it is null.
    std::function<void(const deflate_totals_s* whole)> start;
    // Compressed bytes with the count of input bytes they stand for (0 for
    // the closing block of a cancelled stream).
    std::function<void(const unsigned char* data, std::size_t size, std::size_t inputBytes)> data;
    // After the stream's last bytes.
    std::function<void(const deflate_totals_s& totals)> end;
    // Gives context to an error raised for this stream (by a callback above
    // or by the compression of one of its chunks); the result is thrown as
    // a CDeflateStreamError.
    std::function<CError(const CError& error)> wrap;
};

// An error of one stream, with the context its wrap gave it.
class CDeflateStreamError : public CError {
public:
    explicit CDeflateStreamError(CError error) : CError(std::move(error)) {}
};

// Inflates one complete raw deflate stream and checks that it gives back
// the original bytes; a mismatch, corrupt or short data raise
// CError("Deflate check failed", reason). Keeps its inflater for reuse.
class CDeflateCheck {
public:
    struct SBits {
        std::uint64_t finalBlock = 0;  // bit position of the final block's header
        std::uint64_t end = 0;         // bit position just past the final block
    };

    CDeflateCheck();
    ~CDeflateCheck();
    CDeflateCheck(const CDeflateCheck&) = delete;
    CDeflateCheck& operator=(const CDeflateCheck&) = delete;

    SBits Check(std::span<const unsigned char> deflated, std::span<const unsigned char> original);

    // Turns the checked stream in data[0, size) into one that more deflate
    // data may follow: the final bit cleared, the bits past the end dropped,
    // then an empty stored block (header 000, padding, 00 00 FF FF). data
    // needs room for 5 more bytes; returns the new size.
    static std::size_t MakeNonFinal(unsigned char* data, const SBits& bits);

private:
    z_stream inflater_{};
    std::vector<unsigned char> scratch_;
};

class CChunkDeflate {
public:
    static constexpr std::size_t kChunk = 1 << 20;
    static constexpr int kMaxLevel = 12;

    using Sink = std::function<void(const unsigned char* data, std::size_t size, std::size_t inputBytes)>;

    explicit CChunkDeflate(unsigned threads = DeflateThreadCount());
    ~CChunkDeflate();
    CChunkDeflate(const CChunkDeflate&) = delete;
    CChunkDeflate& operator=(const CChunkDeflate&) = delete;

    // Starts a new stream at a libdeflate level of 0 to 12 (chunks under
    // 4 KiB at 9 at most), queued after the streams still in flight. The
    // stream before it must be closed.
    void Begin(int level, deflate_output_s output);
    void Begin(int level, Sink sink) { Begin(level, deflate_output_s{{}, std::move(sink), {}, {}}); }
    // Takes the next input bytes; may hand finished chunks on and wait for
    // the workers when enough are in flight.
    void Write(const void* data, std::size_t size);
    // Room for the next input bytes, to be filled and then passed to Commit:
    // a caller can read straight into the chunk.
    std::span<unsigned char> Space();
    void Commit(std::size_t size);
    // Ends the input of the current stream; its output follows when ready.
    void Close();
    // Runs action on the calling thread once everything queued before it
    // has been handed on.
    void Then(std::function<void()> action);
    // Hands everything queued on, waiting for the workers.
    void Flush();
    // Close and Flush.
    void Finish();
    // Stops the current stream: its chunks not yet handed on are dropped (a
    // worker ends the one it is on first) and an empty final block completes
    // the deflate data handed on so far; streams closed before it are
    // completed. Without a current stream, the same as Flush.
    void Cancel();

    // Of the stream that ended last.
    std::uint32_t GetCrc32() const { return last_.crc32; }
    std::uint64_t GetTotalIn() const { return last_.totalIn; }
    std::uint64_t GetTotalOut() const { return last_.totalOut; }

    struct SJob;
    struct SStream;
    struct SWorker;
    class CPool;

private:
    SWorker& OwnWorker();
    std::unique_ptr<SJob> TakeJob();
    void Submit(std::unique_ptr<SJob> job, bool last);
    void Queue(std::unique_ptr<SJob> job);
    void EmitReady(bool wait);
    void Emit(SJob& job);
    void EndStream(SStream& stream, bool cancelled);
    void Recycle(std::unique_ptr<SJob> job);
    void DropAll();

    std::unique_ptr<CPool> pool_;   // none with one thread
    std::unique_ptr<SWorker> own_;  // the calling thread's compressors
    std::size_t maxJobs_ = 1;
    std::size_t maxBytes_ = kChunk;
    std::size_t pendingBytes_ = 0;
    std::deque<std::unique_ptr<SStream>> streams_;  // begun, not yet ended
    SStream* current_ = nullptr;                    // taking input
    std::unique_ptr<SJob> filling_;                 // chunk being filled
    std::unique_ptr<SJob> full_;                    // a full chunk: the last one until more input comes
    std::deque<std::unique_ptr<SJob>> pending_;     // submitted, not yet handed on
    std::vector<std::unique_ptr<SJob>> spare_;
    deflate_totals_s last_;
};
