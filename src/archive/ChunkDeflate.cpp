// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/ChunkDeflate.h"

#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "archive/Crc32.h"
#include "foundation/Error.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr unsigned kMaxThreads = 64;

}  // namespace

unsigned DeflateThreadCount() {
    if (const char* text = std::getenv("MODCRATE_THREADS"); text && *text) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (*end == '\0' && value >= 1) return static_cast<unsigned>(std::min<long>(value, kMaxThreads));
    }
    return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

struct CChunkDeflate::SJob {
    std::shared_ptr<const Bytes> input;
    std::shared_ptr<const Bytes> previous;  // its last kWindow bytes prime the chunk
    int level = 6;
    bool last = false;
    Bytes output;
    std::uint32_t crc = 0;
    std::string error;  // zlib's message when the chunk failed
    // Guarded by the pool's mutex.
    bool started = false;
    bool done = false;

    // A fresh zlib stream for every chunk: a reset one may still hold bytes
    // of an earlier chunk past the end of this one's data, which the match
    // finder looks at, and the output would then depend on which worker ran
    // the chunk.
    void Run() {
        z_stream s{};
        if (deflateInit2(&s, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
            error = s.msg ? s.msg : "Out of memory";
            return;
        }
        if (previous && !previous->empty()) {
            const std::size_t size = std::min(previous->size(), kWindow);
            deflateSetDictionary(&s, previous->data() + previous->size() - size, static_cast<uInt>(size));
        }
        s.next_in = const_cast<Bytef*>(input->data());
        s.avail_in = static_cast<uInt>(input->size());
        output.resize(deflateBound(&s, static_cast<uLong>(input->size())) + 64);
        const int flush = last ? Z_FINISH : Z_FULL_FLUSH;
        for (;;) {
            s.next_out = output.data() + s.total_out;
            s.avail_out = static_cast<uInt>(output.size() - s.total_out);
            const int result = deflate(&s, flush);
            if (result == Z_STREAM_ERROR) {
                error = s.msg ? s.msg : "Stream error";
                break;
            }
            if (last ? result == Z_STREAM_END : s.avail_in == 0 && s.avail_out != 0) break;
            output.resize(output.size() * 2);
        }
        output.resize(s.total_out);
        deflateEnd(&s);
        CCrc32 sum;
        crc = sum.Update(input->data(), input->size());
    }
};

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

    void Post(std::shared_ptr<SJob> job) {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(job));
        }
        work_.notify_one();
    }
    bool IsDone(const SJob& job) {
        std::lock_guard lock(mutex_);
        return job.done;
    }
    void Wait(const SJob& job) {
        std::unique_lock lock(mutex_);
        finished_.wait(lock, [&] { return job.done; });
    }
    // Takes back the jobs no worker has started and waits for the others.
    void Drop(const std::deque<std::shared_ptr<SJob>>& jobs) {
        std::unique_lock lock(mutex_);
        queue_.clear();
        finished_.wait(lock, [&] {
            return std::all_of(jobs.begin(), jobs.end(),
                               [](const auto& j) { return !j->started || j->done; });
        });
    }

private:
    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stop_ || !queue_.empty(); });
            if (stop_) return;
            std::shared_ptr<SJob> job = std::move(queue_.front());
            queue_.pop_front();
            job->started = true;
            lock.unlock();
            job->Run();
            lock.lock();
            job->done = true;
            finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<SJob>> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

CChunkDeflate::CChunkDeflate(unsigned threads) {
    if (threads > 1) {
        pool_ = std::make_unique<CPool>(threads);
        maxInFlight_ = 2 * std::size_t{threads};
    }
}

CChunkDeflate::~CChunkDeflate() {
    Drop();
}

void CChunkDeflate::Drop() {
    if (pool_) pool_->Drop(pending_);
    pending_.clear();
    current_.reset();
    previous_.reset();
}

void CChunkDeflate::Begin(int level, Sink sink) {
    Drop();
    level_ = level;
    sink_ = std::move(sink);
    crc_ = 0;
    totalIn_ = 0;
    totalOut_ = 0;
}

void CChunkDeflate::Write(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // A full chunk is the last one until more input shows it is not.
        if (current_ && current_->size() == kChunk) Submit(false);
        if (!current_) {
            current_ = std::make_shared<Bytes>();
            current_->reserve(kChunk);
        }
        const std::size_t take = std::min(size, kChunk - current_->size());
        current_->insert(current_->end(), p, p + take);
        p += take;
        size -= take;
    }
}

void CChunkDeflate::Finish() {
    if (!current_) current_ = std::make_shared<Bytes>();
    Submit(true);
    EmitFinished(0);
}

void CChunkDeflate::Cancel() {
    Drop();
    SJob end;
    end.input = std::make_shared<const Bytes>();
    end.level = level_;
    end.last = true;
    end.Run();
    if (!end.error.empty()) throw CError("CDeflate::End", end.error);
    totalOut_ += end.output.size();
    sink_(end.output.data(), end.output.size(), 0);
}

void CChunkDeflate::Submit(bool last) {
    auto job = std::make_shared<SJob>();
    job->input = current_;
    job->previous = previous_;
    job->level = level_;
    job->last = last;
    previous_ = last ? nullptr : std::move(current_);
    current_.reset();
    pending_.push_back(job);
    // A last chunk with nothing before it in flight (all of a small file) is
    // compressed right here: the caller would only wait for a worker.
    if (pool_ && !(last && pending_.size() == 1)) {
        pool_->Post(job);
    } else {
        job->Run();
        job->done = true;  // no worker knows the job
    }
    EmitFinished(maxInFlight_ - 1);
}

// Hands on every finished job at the front, and waits for more until at
// most keepAtMost are left.
void CChunkDeflate::EmitFinished(std::size_t keepAtMost) {
    while (!pending_.empty()) {
        SJob& front = *pending_.front();
        if (pool_ && !pool_->IsDone(front)) {
            if (pending_.size() <= keepAtMost) return;
            pool_->Wait(front);
        }
        const std::shared_ptr<SJob> job = std::move(pending_.front());
        pending_.pop_front();
        Emit(*job);
    }
}

void CChunkDeflate::Emit(SJob& job) {
    if (!job.error.empty()) throw CError("CDeflate::Compress", job.error);
    const std::size_t in = job.input->size();
    crc_ = static_cast<std::uint32_t>(crc32_combine(crc_, job.crc, static_cast<z_off_t>(in)));
    totalIn_ += in;
    totalOut_ += job.output.size();
    sink_(job.output.data(), job.output.size(), in);
}
