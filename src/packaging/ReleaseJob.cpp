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
#include "foundation/SafeOutput.h"
#include "foundation/Text.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

namespace {

// The file a job writes before it takes the place of the output: a new
// sibling of the output (CSafeOutput). Only its name is picked here, as the
// writers create their file themselves, exclusively, so that nothing planted
// at the name meanwhile is written through. Whatever is at that name is
// deleted unless Commit has moved it into place.
class CPendingOutput {
public:
    explicit CPendingOutput(const std::string& outputPath) : CPendingOutput(Plan(outputPath)) {}

    const std::string& Path() const { return output_.Path(); }

    // Moves the written file into the output's place.
    void Commit() { output_.Commit(); }

    // The error with every mention of the temporary file naming the output.
    CError Translate(const CError& error) const {
        return Path().empty() ? error : error.Renamed(Path(), output_.Name());
    }

private:
    struct SPlan {
        std::string target;
        SSafeOutputOptions options;
    };
    explicit CPendingOutput(SPlan plan) : output_(std::move(plan.target), std::move(plan.options)) {}

    static SPlan Plan(const std::string& outputPath) {
        SPlan plan;
        plan.options.name = outputPath;
        plan.options.nameOnly = true;
        plan.options.durable = true;
        // Through a symbolic link, replace the file it names, not the link;
        // the new archive keeps the permissions of the one it replaces.
        std::optional<struct stat> old;
        plan.target = ReplacedFile(outputPath, old);
        if (old) plan.options.permissions = old->st_mode & 07777;
        return plan;
    }

    CSafeOutput output_;
};

}  // namespace

std::optional<CError> RunReleaseFrame(CZipNotification& n, const SMcReleaseStart& start,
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
            result.error = CError("No archive file given");
            return;
        }
        std::optional<CPendingOutput> pending;
        if (auto failed = ReleaseFailure([&] {
                pending.emplace(outputPath);
                body(n, result, pending->Path());
                if (n.IsCancel()) result.error = CError(kReleaseCancelled);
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

std::optional<CError> ReleaseFailure(const std::function<void()>& body) {
    try {
        body();
    } catch (const CError& e) {
        return e;
    } catch (const std::bad_alloc&) {
        return CError("Out of memory");
    } catch (const std::exception& e) {
        return CError(e.what());
    } catch (...) {
        return CError("unknown");
    }
    return std::nullopt;
}

bool IsCancelled(const std::optional<CError>& error) {
    return error && std::string_view(error->GetMessage()) == kReleaseCancelled;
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
        if (!status->IsRegular()) throw CError::File(path, kNotRegularFile);
        out.push_back({&input, status->GetSize()});
    }
    return out;
}
