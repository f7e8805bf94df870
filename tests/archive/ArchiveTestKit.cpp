// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "ArchiveTestKit.h"

#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "foundation/Error.h"

namespace archivetest {

// Only a CError is turned into text. An exception of another type leaves ErrorOf and fails the
// calling test instead of being compared as a message.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CError& e) {
        return e.GetMessage();
    }
    return "<no error>";
}

std::vector<TreeFile> MakeTree(const fs::path& root) {
    std::vector<TreeFile> tree = {
        {"Empty.txt", ""},
        {"One byte.txt", "x"},
        {"System/Exact16384.u", TextBytes(16384, 2)},
        {"System/Exact32768.u", NoiseBytes(32768, 3)},
        {"Maps/DM-Big Map.unr", TextBytes(300 * 1024, 4)},
        {"Sounds/Sub Folder/Noise.uax", NoiseBytes(200 * 1024 + 7, 5)},
        // At the edges of the 1 MiB chunks the deflate work is cut into.
        {"Textures/Chunk less one.utx", TextBytes((1 << 20) - 1, 9)},
        {"Textures/Exact chunk.utx", TextBytes(1 << 20, 6)},
        {"Textures/Chunk and one.utx", NoiseBytes((1 << 20) + 1, 7)},
    };
    for (const TreeFile& f : tree) testsupport::WriteFile(root / f.name, f.bytes);
    return tree;
}

// Unpacks in 64 KiB pieces until zlib stops returning Z_OK. Data that is cut short ends the loop
// too: once the input is used up, inflate can make no progress and returns Z_BUF_ERROR, which
// gives "<bad stream>". Bytes left over after the end of the stream give the same result through
// avail_in.
std::string Inflate(const std::string& packed, int windowBits) {
    z_stream z{};
    inflateInit2(&z, windowBits);
    std::string out;
    char piece[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int result = Z_OK;
    while (result == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(piece);
        z.avail_out = sizeof piece;
        result = inflate(&z, Z_NO_FLUSH);
        out.append(piece, sizeof piece - z.avail_out);
    }
    inflateEnd(&z);
    return result == Z_STREAM_END && z.avail_in == 0 ? out : "<bad stream>";
}

ScopedDeflateThreads::ScopedDeflateThreads(unsigned threads) {
    // The old value is copied into a string because setenv may invalidate the pointer that getenv
    // returned. An empty old_ means the variable was not set, which the destructor restores with
    // unsetenv.
    if (const char* old = std::getenv("MODCRATE_THREADS")) old_ = old;
    setenv("MODCRATE_THREADS", std::to_string(threads).c_str(), 1);
}

ScopedDeflateThreads::~ScopedDeflateThreads() {
    if (old_)
        setenv("MODCRATE_THREADS", old_->c_str(), 1);
    else
        unsetenv("MODCRATE_THREADS");
}

bool HavePeer(const std::string& program) {
    return testsupport::RunCommand("command -v " + program + " >/dev/null 2>&1").exitCode == 0;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    oldCur_ = old.rlim_cur;
    oldMax_ = old.rlim_max;
    // The signal is ignored before the limit is lowered, since the default action of SIGXFSZ ends
    // the process.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit changes. An unprivileged process could not raise a lowered hard limit
    // again, so the destructor could not restore it.
    rlimit now{static_cast<rlim_t>(bytes), old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &now);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit old{static_cast<rlim_t>(oldCur_), static_cast<rlim_t>(oldMax_)};
    // The limit goes back before the handler, so the low limit is not in force while the old
    // handler is active.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler_);
}

CPipeStream::CPipeStream(const std::string& command) {
    pipe_ = popen(command.c_str(), "w");
    if (!pipe_) throw std::runtime_error("cannot start " + command);
}

CPipeStream::~CPipeStream() { Close(); }

int CPipeStream::Close() {
    if (!pipe_) return 0;
    // pclose waits for the command to end and gives its status in the form waitpid uses, so on
    // Linux an exit code of 1 reads as 256. With pipe_ nulled below, a second Close, or the
    // destructor after a Close, does nothing and returns 0.
    const int status = pclose(pipe_);
    pipe_ = nullptr;
    return status;
}

void CPipeStream::Seek(std::int64_t, int) { throw CError("pipe", "cannot seek"); }
std::int64_t CPipeStream::Tell() { throw CError("pipe", "cannot seek"); }
std::size_t CPipeStream::Read(void*, std::size_t) { throw CError("pipe", "cannot read"); }

std::size_t CPipeStream::Write(const void* buffer, std::size_t count) {
    if (std::fwrite(buffer, 1, count, pipe_) != count) throw CError("pipe", "write failed");
    return count;
}

}  // namespace archivetest
