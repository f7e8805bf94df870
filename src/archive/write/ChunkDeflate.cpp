// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/write/ChunkDeflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr unsigned kMaxThreads = 64;
// A chunk buffer starts this small and doubles up to a whole chunk, so that
// small entries take little memory.
constexpr std::size_t kFirstCapacity = 64 * 1024;
// Bytes in flight per thread, and in all: enough to keep every worker busy
// while the caller writes, little enough for any thread count.
constexpr std::size_t kBytesPerThread = 2 * CChunkDeflate::kChunk;
constexpr std::size_t kMaxBytesInFlight = 32 * CChunkDeflate::kChunk;
constexpr std::size_t kJobsPerThread = 32;
constexpr std::size_t kJobCost = 4096;  // what a job counts for at least
constexpr std::size_t kStoredBlock = 65535;
// libdeflate's near-optimal parsing (levels 10 to 12) first clears tables of
// several hundred KiB, some 30 microseconds a call; below this input size
// level 9 takes a third of the time for about the same size (20,000 text
// files of 1 to 2 KB: 12.24 MB in 0.39 s at 9, 12.27 MB in 1.19 s at 10).
constexpr std::size_t kNearOptimalMin = 4096;
constexpr int kNearOptimalLevel = 10;
// The closing block of a stream that ends at a chunk boundary or is
// cancelled: an empty final block with fixed codes.
constexpr unsigned char kEmptyFinal[2] = {0x03, 0x00};

using Bytes = std::vector<unsigned char>;

std::size_t OutputBound(std::size_t size) {
    const std::size_t stored = size + 5 * (size / kStoredBlock + 1);
    return std::max(libdeflate_deflate_compress_bound(nullptr, size), stored) + 8;
}

// Stored blocks, byte-aligned; the last one final when the chunk is.
std::size_t StoreBlocks(const unsigned char* in, std::size_t size, bool last, unsigned char* out) {
    std::size_t at = 0;
    unsigned char* o = out;
    do {
        const std::size_t n = std::min(kStoredBlock, size - at);
        *o++ = last && at + n == size ? 1 : 0;
        o[0] = static_cast<unsigned char>(n);
        o[1] = static_cast<unsigned char>(n >> 8);
        o[2] = static_cast<unsigned char>(~n);
        o[3] = static_cast<unsigned char>(~n >> 8);
        o += 4;
        std::memcpy(o, in + at, n);
        o += n;
        at += n;
    } while (at < size);
    return static_cast<std::size_t>(o - out);
}

}  // namespace

unsigned DeflateThreadCount() {
    if (const char* text = std::getenv("MODCRATE_THREADS"); text && *text) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end == '\0' && value >= 1) return static_cast<unsigned>(std::min<long>(value, kMaxThreads));
    }
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

// --- CDeflateCheck ---------------------------------------------------------

CDeflateCheck::CDeflateCheck() : scratch_(64 * 1024) {
    if (inflateInit2(&inflater_, -15) != Z_OK) throw CError("Out of memory");
}

CDeflateCheck::~CDeflateCheck() { inflateEnd(&inflater_); }

CDeflateCheck::SBits CDeflateCheck::Check(std::span<const unsigned char> deflated,
                                          std::span<const unsigned char> original) {
    const auto fail = [](const char* reason) { throw CError("Deflate check failed", reason); };
    inflateReset(&inflater_);
    inflater_.next_in = const_cast<Bytef*>(deflated.data());
    inflater_.avail_in = static_cast<uInt>(deflated.size());
    SBits bits;
    std::size_t compared = 0;
    // With Z_BLOCK inflate stops after each block's end code; data_type
    // then has 128 set, 64 when that block was the final one, and in its
    // low bits the number of bits of the last byte read that are not used.
    for (;;) {
        inflater_.next_out = scratch_.data();
        inflater_.avail_out = static_cast<uInt>(scratch_.size());
        const int result = inflate(&inflater_, Z_BLOCK);
        const std::size_t produced = scratch_.size() - inflater_.avail_out;
        if (produced) {
            if (produced > original.size() - compared ||
                std::memcmp(scratch_.data(), original.data() + compared, produced) != 0)
                fail("not the original bytes");
            compared += produced;
        }
        if (result == Z_DATA_ERROR) fail(inflater_.msg ? inflater_.msg : "corrupt data");
        if (result != Z_OK && result != Z_BUF_ERROR) fail("inflate error");
        if (inflater_.data_type & 128) {
            const std::uint64_t at =
                8 * std::uint64_t(deflated.size() - inflater_.avail_in) - (inflater_.data_type & 7);
            if (inflater_.data_type & 64) {
                bits.end = at;
                break;
            }
            bits.finalBlock = at;
        } else if (produced == 0 && inflater_.avail_in == 0) {
            fail("data ends early");
        }
    }
    if (compared != original.size()) fail("not the original bytes");
    return bits;
}

std::size_t CDeflateCheck::MakeNonFinal(unsigned char* data, const SBits& bits) {
    data[bits.finalBlock / 8] &= static_cast<unsigned char>(~(1u << (bits.finalBlock % 8)));
    const std::size_t partial = static_cast<std::size_t>(bits.end / 8);
    const unsigned used = static_cast<unsigned>(bits.end % 8);
    if (used) data[partial] &= static_cast<unsigned char>((1u << used) - 1);
    // The three header bits of the stored block, then the padding to a byte.
    const std::size_t size = static_cast<std::size_t>((bits.end + 3 + 7) / 8);
    for (std::size_t k = partial + (used ? 1 : 0); k < size; ++k) data[k] = 0;
    const unsigned char lengths[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(data + size, lengths, sizeof lengths);
    return size + sizeof lengths;
}

// --- jobs and workers ------------------------------------------------------

struct CChunkDeflate::SStream {
    deflate_output_s output;
    int level = 6;
    deflate_totals_s totals;
    bool started = false;  // output has been handed on
};

struct CChunkDeflate::SJob {
    SStream* stream = nullptr;  // none for an action
    std::function<void()> action;
    bool last = false;
    // The input; capacity grows as needed and is kept for the next use.
    std::unique_ptr<unsigned char[]> input;
    std::size_t inputCapacity = 0;
    std::size_t inputSize = 0;
    std::unique_ptr<unsigned char[]> output;
    std::size_t outputCapacity = 0;
    std::size_t outputSize = 0;
    std::uint32_t crc = 0;
    std::string error;
    // Guarded by the pool's mutex.
    bool started = false;
    bool done = false;

    void Reserve(std::size_t capacity) {
        if (capacity <= inputCapacity) return;
        auto grown = std::unique_ptr<unsigned char[]>(new unsigned char[capacity]);
        if (inputSize) std::memcpy(grown.get(), input.get(), inputSize);
        input = std::move(grown);
        inputCapacity = capacity;
    }

    void Run(SWorker& worker);
};

// What one thread keeps between chunks: a compressor per level in use and
// the inflater that checks the chunks.
struct CChunkDeflate::SWorker {
    std::array<libdeflate_compressor*, kMaxLevel + 1> compressors{};
    CDeflateCheck check;

    SWorker() = default;
    ~SWorker() {
        for (libdeflate_compressor* c : compressors) libdeflate_free_compressor(c);
    }
    SWorker(const SWorker&) = delete;
    SWorker& operator=(const SWorker&) = delete;

    libdeflate_compressor* Compressor(int level) {
        libdeflate_compressor*& c = compressors[static_cast<std::size_t>(level)];
        if (!c) c = libdeflate_alloc_compressor(level);
        if (!c) throw CError("Out of memory");
        return c;
    }
};

void CChunkDeflate::SJob::Run(SWorker& worker) {
    try {
        const std::size_t bound = OutputBound(inputSize);
        if (outputCapacity < bound) {
            output.reset(new unsigned char[bound]);
            outputCapacity = bound;
        }
        const unsigned char* in = input.get();
        crc = static_cast<std::uint32_t>(crc32(0, in, static_cast<uInt>(inputSize)));
        int level = stream->level;
        if (level >= kNearOptimalLevel && inputSize < kNearOptimalMin) level = kNearOptimalLevel - 1;
        if (last && inputSize == 0) {
            outputSize = sizeof kEmptyFinal;
            std::memcpy(output.get(), kEmptyFinal, sizeof kEmptyFinal);
        } else if (level == 0) {
            outputSize = StoreBlocks(in, inputSize, last, output.get());
        } else {
            outputSize = libdeflate_deflate_compress(worker.Compressor(level), in, inputSize, output.get(),
                                                     outputCapacity - 8);
            if (outputSize == 0) throw CError("Deflate failed");
            const CDeflateCheck::SBits bits =
                worker.check.Check({output.get(), outputSize}, {in, inputSize});
            if (!last) outputSize = CDeflateCheck::MakeNonFinal(output.get(), bits);
        }
    } catch (const CError& e) {
        error = e.GetMessage();
    } catch (const std::bad_alloc&) {
        error = "Out of memory";
    }
}

class CChunkDeflate::CPool {
public:
    explicit CPool(unsigned threads) {
        for (unsigned k = 0; k < threads; ++k) threads_.emplace_back([this] { Work(); });
    }
    ~CPool() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            queue_.clear();
        }
        work_.notify_all();
        for (std::thread& t : threads_) t.join();
    }
    CPool(const CPool&) = delete;
    CPool& operator=(const CPool&) = delete;

    void Post(SJob* job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(job);
        }
        work_.notify_one();
    }
    bool IsDone(const SJob& job) {
        std::lock_guard lock(mutex_);
        return job.done;
    }
    // Waits for the job; one that no worker has started yet the caller
    // runs itself rather than wait for a worker to get a core.
    void RunOrWait(SJob& job, const std::function<SWorker&()>& caller) {
        std::unique_lock lock(mutex_);
        if (!job.started) {
            std::erase(queue_, &job);
            job.started = true;
            lock.unlock();
            try {
                job.Run(caller());
            } catch (const CError& e) {
                job.error = e.GetMessage();
            } catch (const std::bad_alloc&) {
                job.error = "Out of memory";
            }
            lock.lock();
            job.done = true;
            return;
        }
        finished_.wait(lock, [&] { return job.done; });
    }
    // Takes back the jobs of the list that no worker has started and waits
    // for the others.
    template <typename Jobs>
    void Drop(const Jobs& jobs) {
        std::unique_lock lock(mutex_);
        for (const auto& job : jobs) std::erase(queue_, &*job);
        finished_.wait(lock, [&] {
            return std::all_of(jobs.begin(), jobs.end(), [](const auto& j) { return !j->started || j->done; });
        });
    }

private:
    void Work() {
        // Created on first use: a worker that never runs a job costs nothing.
        std::unique_ptr<SWorker> worker;
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            SJob* job = queue_.front();
            queue_.pop_front();
            job->started = true;
            lock.unlock();
            try {
                if (!worker) worker = std::make_unique<SWorker>();
                job->Run(*worker);
            } catch (const CError& e) {
                job->error = e.GetMessage();
            } catch (const std::bad_alloc&) {
                job->error = "Out of memory";
            }
            lock.lock();
            job->done = true;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::deque<SJob*> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// --- CChunkDeflate -----------------------------------------------------------

CChunkDeflate::CChunkDeflate(unsigned threads) {
    if (threads > 1) {
        pool_ = std::make_unique<CPool>(threads);
        maxJobs_ = kJobsPerThread * threads;
        maxBytes_ = std::min(kBytesPerThread * threads, kMaxBytesInFlight);
    }
}

CChunkDeflate::~CChunkDeflate() { DropAll(); }

void CChunkDeflate::DropAll() {
    if (pool_) pool_->Drop(pending_);
    pending_.clear();
    pendingBytes_ = 0;
    filling_.reset();
    full_.reset();
    streams_.clear();
    current_ = nullptr;
}

std::unique_ptr<CChunkDeflate::SJob> CChunkDeflate::TakeJob() {
    std::unique_ptr<SJob> job;
    if (spare_.empty()) {
        job = std::make_unique<SJob>();
    } else {
        job = std::move(spare_.back());
        spare_.pop_back();
    }
    job->stream = current_;
    job->inputSize = 0;
    return job;
}

void CChunkDeflate::Recycle(std::unique_ptr<SJob> job) {
    job->action = nullptr;
    job->stream = nullptr;
    job->last = false;
    job->error.clear();
    job->started = false;
    job->done = false;
    spare_.push_back(std::move(job));
}

CChunkDeflate::SWorker& CChunkDeflate::OwnWorker() {
    if (!own_) own_ = std::make_unique<SWorker>();
    return *own_;
}

void CChunkDeflate::Begin(int level, deflate_output_s output) {
    if (current_) throw CError("CChunkDeflate::Begin", "Stream not closed");
    auto stream = std::make_unique<SStream>();
    stream->output = std::move(output);
    stream->level = std::clamp(level, 0, kMaxLevel);
    current_ = stream.get();
    streams_.push_back(std::move(stream));
}

std::span<unsigned char> CChunkDeflate::Space() {
    if (!current_) throw CError("CChunkDeflate::Write", "No stream begun");
    if (filling_ && filling_->inputSize == kChunk) full_ = std::move(filling_);
    if (!filling_) filling_ = TakeJob();
    SJob& job = *filling_;
    if (job.inputSize == job.inputCapacity)
        job.Reserve(std::min(kChunk, std::max(kFirstCapacity, 2 * job.inputCapacity)));
    return {job.input.get() + job.inputSize, job.inputCapacity - job.inputSize};
}

void CChunkDeflate::Commit(std::size_t size) {
    if (size == 0) return;
    filling_->inputSize += size;
    // A full chunk is the last one until more input shows it is not.
    if (full_) Submit(std::move(full_), false);
}

void CChunkDeflate::Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const std::span<unsigned char> space = Space();
        const std::size_t take = std::min(size, space.size());
        std::memcpy(space.data(), p, take);
        Commit(take);
        p += take;
        size -= take;
    }
}

void CChunkDeflate::Close() {
    if (!current_) return;
    std::unique_ptr<SJob> last;
    if (full_) {
        if (filling_) Recycle(std::move(filling_));
        last = std::move(full_);
    } else {
        last = filling_ ? std::move(filling_) : TakeJob();
    }
    // The stream may end, and go, as soon as its last chunk is submitted.
    current_ = nullptr;
    Submit(std::move(last), true);
}

void CChunkDeflate::Then(std::function<void()> action) {
    std::unique_ptr<SJob> job = TakeJob();
    job->stream = nullptr;
    job->action = std::move(action);
    job->done = true;
    Queue(std::move(job));
}

void CChunkDeflate::Submit(std::unique_ptr<SJob> job, bool last) {
    job->last = last;
    if (pool_) {
        pool_->Post(job.get());
    } else {
        job->Run(OwnWorker());
        job->done = true;  // no worker knows the job
    }
    Queue(std::move(job));
}

void CChunkDeflate::Queue(std::unique_ptr<SJob> job) {
    pendingBytes_ += std::max(job->inputSize, kJobCost);
    pending_.push_back(std::move(job));
    EmitReady(false);
    while (!pending_.empty() && (pending_.size() > maxJobs_ || pendingBytes_ > maxBytes_)) {
        pool_->RunOrWait(*pending_.front(), [this]() -> SWorker& { return OwnWorker(); });
        EmitReady(false);
    }
}

// Hands on every finished job at the front; with wait, all of them.
void CChunkDeflate::EmitReady(bool wait) {
    while (!pending_.empty()) {
        SJob& front = *pending_.front();
        if (pool_ && !pool_->IsDone(front)) {
            if (!wait) return;
            pool_->RunOrWait(front, [this]() -> SWorker& { return OwnWorker(); });
        }
        std::unique_ptr<SJob> job = std::move(pending_.front());
        pending_.pop_front();
        pendingBytes_ -= std::max(job->inputSize, kJobCost);
        Emit(*job);
        Recycle(std::move(job));
    }
}

void CChunkDeflate::Emit(SJob& job) {
    if (!job.stream) {
        job.action();
        return;
    }
    SStream& stream = *job.stream;
    const deflate_output_s& out = stream.output;
    try {
        if (!job.error.empty()) throw CError("CChunkDeflate::Compress", job.error);
        deflate_totals_s& t = stream.totals;
        t.crc32 = static_cast<std::uint32_t>(crc32_combine(t.crc32, job.crc, static_cast<z_off_t>(job.inputSize)));
        t.totalIn += job.inputSize;
        t.totalOut += job.outputSize;
        if (!stream.started) {
            stream.started = true;
            if (out.start) out.start(job.last ? &t : nullptr);
        }
        out.data(job.output.get(), job.outputSize, job.inputSize);
    } catch (const CError& error) {
        if (out.wrap) throw CDeflateStreamError(out.wrap(error));
        throw;
    }
    if (job.last) EndStream(stream, false);
}

void CChunkDeflate::EndStream(SStream& stream, bool cancelled) {
    stream.totals.cancelled = cancelled;
    last_ = stream.totals;
    try {
        if (stream.output.end) stream.output.end(stream.totals);
    } catch (const CError& error) {
        if (stream.output.wrap) throw CDeflateStreamError(stream.output.wrap(error));
        throw;
    }
    std::erase_if(streams_, [&](const std::unique_ptr<SStream>& s) { return s.get() == &stream; });
}

void CChunkDeflate::Flush() { EmitReady(true); }

void CChunkDeflate::Finish() {
    Close();
    Flush();
}

void CChunkDeflate::Cancel() {
    SStream* stream = current_;
    if (!stream) return Flush();
    current_ = nullptr;
    filling_.reset();
    full_.reset();
    // Streams closed before this one are completed; this one's chunks are
    // taken back.
    const auto own = std::find_if(pending_.begin(), pending_.end(), [&](const auto& j) { return j->stream == stream; });
    std::deque<std::unique_ptr<SJob>> dropped(std::make_move_iterator(own), std::make_move_iterator(pending_.end()));
    pending_.erase(own, pending_.end());
    if (pool_) pool_->Drop(dropped);
    for (const auto& job : dropped) pendingBytes_ -= std::max(job->inputSize, kJobCost);
    for (auto& job : dropped) Recycle(std::move(job));
    Flush();
    // The closing block, handed on like a chunk.
    const deflate_output_s& out = stream->output;
    try {
        stream->totals.totalOut += sizeof kEmptyFinal;
        if (!stream->started) {
            stream->started = true;
            if (out.start) out.start(nullptr);
        }
        out.data(kEmptyFinal, sizeof kEmptyFinal, 0);
    } catch (const CError& error) {
        if (out.wrap) throw CDeflateStreamError(out.wrap(error));
        throw;
    }
    EndStream(*stream, true);
}
