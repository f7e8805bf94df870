// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CChunkDeflate: one raw deflate stream compressed in fixed-size chunks on a
// pool of worker threads, its output handed on in order.
//
// The input is cut into chunks of kChunk bytes, counted from the start of
// the stream, never by how the caller hands it over or by timing. Each chunk
// is compressed on its own, primed with the kWindow bytes of input before it
// as its dictionary, and ends on a byte boundary with a full flush; the last
// one is finished normally. The chunks, concatenated, are one deflate
// stream, and the bytes are the same for any number of threads. The CRC-32
// of the input is combined from the chunks' values.
//
// With one thread every chunk is compressed on the calling thread. With more,
// at most two chunks per worker are in flight, so memory stays bounded by the
// thread count, not by the input. The sink, progress included, is always
// called on the calling thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// The worker threads a deflate stream gets: the machine's cores, or the
// value of MODCRATE_THREADS (1 to 64) when it is set.
unsigned DeflateThreadCount();

class CChunkDeflate {
public:
    static constexpr std::size_t kChunk = 128 * 1024;
    static constexpr std::size_t kWindow = 32 * 1024;

    // Receives each chunk's compressed bytes in order, with the count of
    // input bytes they stand for (0 for the closing block of a cancelled
    // stream).
    using Sink = std::function<void(const unsigned char* data, std::size_t size, std::size_t inputBytes)>;

    explicit CChunkDeflate(unsigned threads = DeflateThreadCount());
    ~CChunkDeflate();
    CChunkDeflate(const CChunkDeflate&) = delete;
    CChunkDeflate& operator=(const CChunkDeflate&) = delete;

    // Starts a new stream at a level of 0 to 9; drops whatever an unfinished
    // earlier stream still had in flight.
    void Begin(int level, Sink sink);
    // Takes the next input bytes; may hand finished chunks to the sink and
    // wait for the workers when enough are in flight.
    void Write(const void* data, std::size_t size);
    // Compresses what is left as the last chunk and hands everything on.
    void Finish();
    // Stops the stream: chunks not yet handed on are dropped (a worker ends
    // the one it is on first), and an empty final block completes the
    // deflate data handed on so far.
    void Cancel();

    // Of the input handed on to the sink so far.
    std::uint32_t GetCrc32() const { return crc_; }
    std::uint64_t GetTotalIn() const { return totalIn_; }
    std::uint64_t GetTotalOut() const { return totalOut_; }

    struct SJob;
    class CPool;

private:
    void Submit(bool last);
    void Emit(SJob& job);
    void EmitFinished(std::size_t keepAtMost);
    void Drop();

    std::unique_ptr<CPool> pool_;  // none with one thread
    std::size_t maxInFlight_ = 1;
    int level_ = 6;
    Sink sink_;
    std::shared_ptr<std::vector<unsigned char>> current_;         // chunk being filled
    std::shared_ptr<const std::vector<unsigned char>> previous_;  // the chunk before it
    std::deque<std::shared_ptr<SJob>> pending_;                   // submitted, not yet handed on
    std::uint32_t crc_ = 0;
    std::uint64_t totalIn_ = 0;
    std::uint64_t totalOut_ = 0;
};
