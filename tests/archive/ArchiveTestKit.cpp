#include "ArchiveTestKit.h"

#include <sys/resource.h>

#include <csignal>
#include <stdexcept>

#include "foundation/Error.h"

namespace archivetest {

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
    };
    for (const TreeFile& f : tree) testsupport::WriteFile(root / f.name, f.bytes);
    return tree;
}

bool HavePeer(const std::string& program) {
    return testsupport::RunCommand("command -v " + program + " >/dev/null 2>&1").exitCode == 0;
}

FileSizeLimit::FileSizeLimit(std::uint64_t bytes) {
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    oldCur_ = old.rlim_cur;
    oldMax_ = old.rlim_max;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit now{static_cast<rlim_t>(bytes), old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &now);
}

FileSizeLimit::~FileSizeLimit() {
    rlimit old{static_cast<rlim_t>(oldCur_), static_cast<rlim_t>(oldMax_)};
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
