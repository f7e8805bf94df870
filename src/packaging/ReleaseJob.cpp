#include "packaging/ReleaseJob.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>

#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "platform/FileStatus.h"
#include "project/McDoc.h"

namespace {

// Sets done when the job leaves, whichever way it leaves.
class CDoneGuard {
public:
    explicit CDoneGuard(CZipNotification& n) : n_(n) {}
    ~CDoneGuard() { n_.SetDone(true); }
    CDoneGuard(const CDoneGuard&) = delete;
    CDoneGuard& operator=(const CDoneGuard&) = delete;

private:
    CZipNotification& n_;
};

}  // namespace

SMcReleaseResult RunRelease(CMcDoc& doc, const std::string& outputPath, const SMcReleaseStart& start,
                            const std::function<void(CZipNotification&, SMcReleaseResult&)>& body) {
    CZipNotification& n = doc.GetZipNotification();
    CDoneGuard done(n);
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

    SMcReleaseResult result;
    if (outputPath.empty()) {
        result.error = "No archive file given";
        return result;
    }
    if (CFileStatus::Query(outputPath)) {
        result.error = CError(outputPath, std::strerror(EEXIST)).GetMessage();
        return result;
    }
    try {
        body(n, result);
        if (n.IsCancel()) result.error = kReleaseCancelled;
    } catch (const CError& e) {
        result.error = e.GetMessage();
    } catch (const std::bad_alloc&) {
        result.error = "Out of memory";
    } catch (const std::exception& e) {
        result.error = e.what();
    } catch (...) {
        result.error = "unknown";
    }
    if (result.error) {
        std::remove(outputPath.c_str());
        result.outputBytes = 0;
    } else if (const auto status = CFileStatus::Query(outputPath)) {
        result.outputBytes = status->GetSize();
    }
    return result;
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
