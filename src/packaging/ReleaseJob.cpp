// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ReleaseJob.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>

#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "foundation/NewFile.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

namespace {

// The file a job writes before it takes the place of the output: a new
// sibling of the output (CreateSiblingFile). The name is picked by creating
// the file; the file is then removed again, as the writers create their file
// themselves, exclusively, so that nothing planted at the name meanwhile is
// written through. Whatever is at that name is deleted unless Commit has
// moved it into place.
class CPendingOutput {
public:
    explicit CPendingOutput(const std::string& outputPath) : output_(outputPath), target_(outputPath) {
        namespace fs = std::filesystem;
        std::error_code ec;
        // Through a symbolic link, replace the file it names, not the link.
        if (fs::is_symlink(outputPath, ec)) {
            const fs::path resolved = fs::canonical(outputPath, ec);
            if (!ec) target_ = resolved.string();
        }
        struct stat old {};
        if (::stat(target_.c_str(), &old) == 0) {
            if (!S_ISREG(old.st_mode))
                throw CError(output_, S_ISDIR(old.st_mode) ? std::strerror(EISDIR) : "Not a regular file");
            mode_ = old.st_mode & 07777;
        }

        std::string created;
        const int fd = CreateSiblingFile(target_, created);
        if (fd < 0) throw CError(output_, std::strerror(errno));
        ::close(fd);
        ::unlink(created.c_str());
        path_ = std::move(created);
    }
    ~CPendingOutput() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    CPendingOutput(const CPendingOutput&) = delete;
    CPendingOutput& operator=(const CPendingOutput&) = delete;

    const std::string& Path() const { return path_; }

    // Moves the written file into the output's place.
    void Commit() {
        // The new archive keeps the permissions of the one it replaces.
        if (mode_) ::chmod(path_.c_str(), *mode_);
        if (::rename(path_.c_str(), target_.c_str()) != 0) throw CError(output_, std::strerror(errno));
        path_.clear();
    }

    // The message with every mention of the temporary file naming the output.
    std::string Translate(const std::string& message) const { return StrReplaceAll(message, path_, output_); }

private:
    std::string output_;
    std::string target_;
    std::string path_;
    std::optional<mode_t> mode_;  // of the file the output replaces
};

}  // namespace

std::optional<std::string> RunReleaseFrame(CZipNotification& n, const SMcReleaseStart& start,
                                           const std::function<void()>& body) {
    // Sets done when the job leaves, whichever way it leaves.
    struct SDone {
        CZipNotification& n;
        ~SDone() { n.SetDone(true); }
    } done{n};
    n.SetCancel(false);
    n.SetDone(false);
    n.SetTotalFiles(start.totalFiles);
    n.SetFilesDone(0);
    n.SetFileBytes(0);
    n.SetFileBytesDone(0);
    n.SetTotalBytes(0);
    n.SetTotalBytesDone(0);
    n.SetFileName(start.fileName);
    // Last, so that whoever sees the task sees a job that is under way.
    n.SetTask(start.task);
    return ReleaseFailure(body);
}

SMcReleaseResult RunRelease(CMcDoc& doc, const std::string& outputPath, const SMcReleaseStart& start,
                            const ReleaseBody& body) {
    CZipNotification& n = doc.GetZipNotification();
    SMcReleaseResult result;
    auto failure = RunReleaseFrame(n, start, [&] {
        if (outputPath.empty()) {
            result.error = "No archive file given";
            return;
        }
        std::optional<CPendingOutput> pending;
        if (auto failed = ReleaseFailure([&] {
                pending.emplace(outputPath);
                body(n, result, pending->Path());
                if (n.IsCancel()) result.error = kReleaseCancelled;
                if (!result.error) pending->Commit();
            }))
            result.error = std::move(failed);
        if (result.error) {
            if (pending) result.error = pending->Translate(*result.error);
            result.outputBytes = 0;
        } else if (const auto status = CFileStatus::Query(outputPath)) {
            result.outputBytes = status->GetSize();
        }
    });
    if (failure) {
        result.error = std::move(failure);
        result.outputBytes = 0;
    }
    return result;
}

std::optional<std::string> ReleaseFailure(const std::function<void()>& body) {
    try {
        body();
    } catch (const CError& e) {
        return e.GetMessage();
    } catch (const std::bad_alloc&) {
        return "Out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown";
    }
    return std::nullopt;
}

std::string FileExistsReason(const std::string& note) {
    return note.empty() ? std::string(kFileExists) : std::string(kFileExists) + ", " + note;
}

std::string RelativeEntryName(std::string name) {
    const std::size_t start = name.find_first_not_of('/');
    name.erase(0, start == std::string::npos ? name.size() : start);
    return name;
}

std::vector<SMcReleaseInput> ReleaseInputs(const CMcDoc& doc, bool selectedOnly) {
    std::vector<SMcReleaseInput> out;
    for (const CMcInput& input : doc.GetInputs()) {
        if (selectedOnly && !input.GetSelect()) continue;
        const std::string& path = input.GetFile().GetPath();
        const auto status = CFileStatus::Query(path);
        if (!status) continue;
        // A FIFO would hold the job for ever and a device give bytes without end.
        if (!status->IsRegular()) throw CError(path, kNotRegularFile);
        out.push_back({&input, status->GetSize()});
    }
    return out;
}
