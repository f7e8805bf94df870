// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/RedirectRelease.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <thread>

#include "archive/write/ChunkDeflate.h"
#include "archive/ZipNotification.h"
#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/NewFile.h"
#include "foundation/SafeOutput.h"
#include "foundation/Text.h"
#include "packaging/ReleaseJob.h"
#include "project/GameInstall.h"
#include "project/McDoc.h"
#include "unreal/UnFile.h"
#include "unreal/UnUtils.h"

namespace {

constexpr std::uint16_t kFirstUz2Version = 100;

// A compressed file waiting beside its output under a temporary name
// (CSafeOutput) until the job commits it; deleted unless committed. An
// existing file at the output's name is replaced only when allowed.
class CPendingFile {
public:
    CPendingFile(const std::string& output, bool replace) : file_(output, Options(replace)) {}

    const std::string& Path() const { return file_.Path(); }
    std::uint64_t Size() const { return file_.Size(); }

    void Append(const unsigned char* p, std::size_t size) { file_.Write(p, size); }
    void Write(const UzBytes& bytes) {
        Append(bytes.data(), bytes.size());
        file_.Finish();
    }
    void Commit() { file_.Commit(); }

private:
    static SSafeOutputOptions Options(bool replace) {
        SSafeOutputOptions options;
        options.commit = replace ? ESafeCommit::Replace : ESafeCommit::NoReplace;
        options.durable = true;
        options.createMode = 0600;
        // Made 0600, then readable as any other file the user writes.
        options.permissions = 0666 & ~ProcessUmask();
        return options;
    }

    CSafeOutput file_;
};

// Decoded data on its way into a pending file.
class CPendingStage final : public CUzStage {
public:
    explicit CPendingStage(CPendingFile& file) : file_(file) {}
    void Put(const unsigned char* data, std::size_t size) override { file_.Append(data, size); }
    void End() override {}

private:
    CPendingFile& file_;
};

class CCancelled {};

}  // namespace

std::size_t SMcRedirectResult::Skipped() const {
    return static_cast<std::size_t>(
        std::count_if(files.begin(), files.end(), [](const SMcRedirectFile& f) { return !f.written; }));
}

std::optional<std::uint16_t> RedirectPackageVersion(const unsigned char* head, std::size_t size) {
    return UnPackageVersion({head, size});
}

EUzFormat RedirectFormatOf(std::uint16_t packageVersion) {
    return packageVersion < kFirstUz2Version ? EUzFormat::Uz : EUzFormat::Uz2;
}

std::optional<std::uint16_t> RedirectPackageVersionOf(const std::string& path) {
    const CFileHandle file = CFileHandle::Open(path, "rb");
    if (!file) throw CError::System(path, errno);
    std::array<unsigned char, 6> head{};
    const std::size_t got = std::fread(head.data(), 1, head.size(), file.get());
    return RedirectPackageVersion(head.data(), got);
}

EUzFormat RedirectFormatFor(const std::string& path, std::uint16_t packageVersion,
                            const SMcRedirectOptions& options) {
    const EUzFormat fits = RedirectFormatOf(packageVersion);
    const EUzFormat format = options.format.value_or(fits);
    if (format != fits && !options.anyFormat)
        throw CError::File(path, "Package version " + std::to_string(packageVersion) + " needs " +
                               UzExtension(fits) + ": its game cannot read a " + UzExtension(format) +
                               " file");
    return format;
}

namespace {

class CFingerprint {
public:
    void Update(const unsigned char* data, std::size_t size) {
        while (size > 0) {
            const auto piece = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
            crc_ = ::crc32(crc_, data, piece);
            adler_ = ::adler32(adler_, data, piece);
            data += piece;
            size -= piece;
        }
    }
    std::string Text() const {
        char text[24];
        std::snprintf(text, sizeof text, "%08lx%08lx", crc_, adler_);
        return text;
    }

private:
    uLong crc_ = ::crc32(0, nullptr, 0);
    uLong adler_ = ::adler32(0, nullptr, 0);
};

}  // namespace

std::string RedirectFingerprint(const unsigned char* data, std::size_t size) {
    CFingerprint f;
    f.Update(data, size);
    return f.Text();
}

std::string RedirectFileFingerprint(const std::string& path) {
    const CFileHandle file = CFileHandle::Open(path, "rb");
    if (!file) throw CError::System(path, errno);
    CFingerprint f;
    std::vector<unsigned char> piece(1 << 20);
    for (std::size_t got; (got = std::fread(piece.data(), 1, piece.size(), file.get())) > 0;)
        f.Update(piece.data(), got);
    if (std::ferror(file.get())) throw CError::System(path, errno ? errno : EIO);
    return f.Text();
}

bool IsPackageName(std::string_view name) {
    const std::vector<std::string> extensions = DefaultPackageExtensions(EGame::Unknown);
    return std::any_of(extensions.begin(), extensions.end(),
                       [&](const std::string& e) { return StrEndsNoCase(name, e); });
}

std::string RedirectFileName(const std::string& nameExt, EUzFormat format) {
    return nameExt + UzExtension(format);
}

std::vector<SMcRedirectFile> PlanRedirect(const CMcDoc& doc, const SMcRedirectOptions& options) {
    std::vector<SMcRedirectFile> files;
    for (const SMcReleaseInput& in : ReleaseInputs(doc, true)) {
        const std::string& path = in.input->GetFile().GetPath();
        const auto version = RedirectPackageVersionOf(path);
        if (!version) continue;
        SMcRedirectFile file;
        file.input = path;
        file.format = RedirectFormatFor(path, *version, options);
        file.output = options.folder + "/" + RedirectFileName(in.input->GetFile().GetNameExt(), file.format);
        file.inputBytes = in.size;
        for (const SMcRedirectFile& other : files)
            if (StrEqualNoCase(other.output, file.output))
                throw CError(file.output,
                             "Two packages of the project have this name: " + other.input + ", " + path);
        files.push_back(std::move(file));
    }
    return files;
}

SMcRedirectResult WriteRedirect(CMcDoc& doc, const SMcRedirectOptions& options) {
    return WriteRedirectFiles(doc.GetZipNotification(), options, [&] { return PlanRedirect(doc, options); });
}

namespace {

// The steps of a redirect job, in the order it takes them.

void RequireFolder(const std::string& folder) {
    if (folder.empty()) throw CError("No folder given");
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) throw CError::System(folder, errno);
    if (!S_ISDIR(st.st_mode)) throw CError::System(folder, ENOTDIR);
}

// Refuses a file that is there unless it may be replaced; sets the totals.
void CheckExisting(CZipNotification& n, const std::vector<SMcRedirectFile>& files, bool replace) {
    std::uint64_t totalBytes = 0;
    for (const SMcRedirectFile& file : files) {
        struct stat st {};
        if (!replace && ::lstat(file.output.c_str(), &st) == 0) throw CError::File(file.output, kFileExists);
        totalBytes += file.inputBytes;
    }
    n.SetTotalFiles(static_cast<std::int32_t>(files.size()));
    n.SetTotalBytes(static_cast<std::uint32_t>(totalBytes));
}

// Compresses one package, decodes the result again to compare it with the
// package and stages it in a pending file; nothing when the compressed
// form is not smaller. checkpoint throws CCancelled when the job stops.
std::unique_ptr<CPendingFile> EncodeAndStage(CZipNotification& n, const SMcRedirectOptions& options,
                                             SMcRedirectFile& file, const std::function<void()>& checkpoint) {
    const std::string name = file.output.substr(file.output.rfind('/') + 1);
    const std::string nameExt = name.substr(0, name.size() - std::strlen(UzExtension(file.format)));
    n.SetFileName(nameExt);
    const UzBytes data = UzReadFile(file.input);
    file.inputBytes = data.size();
    file.fingerprint = RedirectFingerprint(data.data(), data.size());
    n.SetFileBytes(static_cast<std::int32_t>(data.size()));
    const UzBytes packed = file.format == EUzFormat::Uz
                               ? UzEncode(data, nameExt, options.signature, kUzBlockSize, checkpoint)
                               : Uz2Encode(data, kUz2Level, checkpoint);
    file.outputBytes = packed.size();
    if (packed.size() >= data.size()) return nullptr;
    checkpoint();
    // Decoded again, it must give the package back.
    const bool same = file.format == EUzFormat::Uz ? UzDecode(packed, file.output, data.size()).data == data
                                                   : Uz2Decode(packed, file.output, data.size()) == data;
    if (!same) throw CError::File(file.output, "Decoded again, it differs from the package");
    checkpoint();
    auto staged = std::make_unique<CPendingFile>(file.output, options.replace);
    staged->Write(packed);
    file.written = true;
    return staged;
}

// Encodes every file on a pool of threads, the largest packages first (so
// that no core is left with a large one at the end while the others are
// idle). The first failure stops the others and is thrown; a cancel ends
// the job. Returns the staged files, by index of files.
std::vector<std::unique_ptr<CPendingFile>> EncodeAll(CZipNotification& n, const SMcRedirectOptions& options,
                                                     std::vector<SMcRedirectFile>& files) {
    std::vector<std::unique_ptr<CPendingFile>> pending(files.size());
    const unsigned threads = std::max(1u, std::min<unsigned>(options.threads ? options.threads : DeflateThreadCount(),
                                                             static_cast<unsigned>(files.size())));
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return files[a].inputBytes > files[b].inputBytes; });
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::atomic<std::int32_t> filesDone{0};
    std::atomic<std::uint64_t> bytesDone{0};
    std::mutex errorLock;
    std::optional<CError> firstError;
    const auto fail = [&](const CError& error) {
        const std::lock_guard lock(errorLock);
        if (!firstError) firstError = error;
        stop = true;
    };
    const std::function<void()> checkpoint = [&] {
        if (stop || n.IsCancel()) throw CCancelled();
    };
    const auto work = [&] {
        for (;;) {
            const std::size_t taken = next++;
            if (taken >= order.size() || stop || n.IsCancel()) return;
            const std::size_t index = order[taken];
            SMcRedirectFile& file = files[index];
            try {
                pending[index] = EncodeAndStage(n, options, file, checkpoint);
                n.SetFilesDone(++filesDone);
                n.SetTotalBytesDone(static_cast<std::uint32_t>(bytesDone += file.inputBytes));
            } catch (const CCancelled&) {
                return;
            } catch (const CError& e) {
                return fail(e);
            } catch (const std::bad_alloc&) {
                return fail(CError::File(file.input, "Out of memory"));
            }
        }
    };
    if (threads == 1) {
        work();
    } else {
        std::vector<std::jthread> pool;
        for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
    }
    if (firstError) throw *firstError;
    if (n.IsCancel()) throw CError(kReleaseCancelled);
    return pending;
}

void RefuseSkipped(const SMcRedirectOptions& options, const SMcRedirectResult& result) {
    if (!options.failOnSkipped || result.Skipped() == 0) return;
    std::string names;
    for (const SMcRedirectFile& file : result.files)
        if (!file.written) names += (names.empty() ? "" : ", ") + file.input;
    throw CError(names, std::string(kRedirectNothingWritten) + ", not smaller than the package");
}

}  // namespace

SMcRedirectResult WriteRedirectFiles(CZipNotification& n, const SMcRedirectOptions& options,
                                     const std::function<std::vector<SMcRedirectFile>()>& plan) {
    SMcRedirectResult result;
    result.error = RunReleaseFrame(n, {kRedirectTask, "", 0}, [&] {
        RequireFolder(options.folder);
        result.files = plan();
        CheckExisting(n, result.files, options.replace);
        // Staged files that are not committed are removed on the way out.
        const std::vector<std::unique_ptr<CPendingFile>> pending = EncodeAll(n, options, result.files);
        RefuseSkipped(options, result);
        for (const auto& file : pending)
            if (file) file->Commit();
    });
    return result;
}

SMcUncompressed UncompressRedirect(const std::string& path, const std::string& folder, bool replace) {
    const SUzContents header = UzReadFileHeader(path);
    const std::string& name = header.name;
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        throw CError(path, "Stored name is not a plain file name", name);
    if (name[0] == '.') throw CError(path, "Stored name starts with a dot", name);
    SMcUncompressed result;
    const std::size_t slash = path.rfind('/');
    std::string own = path.substr(slash == std::string::npos ? 0 : slash + 1);
    own.resize(own.size() - std::strlen(UzExtension(*UzFormatOfName(path))));
    if (own != name) result.warning = "Stored name " + name + " differs from the file's own name " + own;
    const std::string where = folder.empty() ? std::string(".") : folder;
    result.output = where + "/" + name;

    const CFolderLock lock(where);
    RemoveSiblingLeftovers(where, {name});
    struct stat st {};
    if (!replace && ::lstat(result.output.c_str(), &st) == 0) throw CError::File(result.output, kFileExists);
    CPendingFile file(result.output, replace);
    CPendingStage stage(file);
    UzDecodeFile(path, stage);
    if (file.Size() == 0) throw CError::File(path, "Decodes to an empty file");
    // No checksum guards a .uz: a package must at least read as one.
    if (IsPackageName(name)) {
        try {
            const CUnUtils package(file.Path());
        } catch (const CError& e) {
            throw CError(path, "Does not decode to a readable package",
                         StrReplaceAll(e.GetMessage(), file.Path(), name));
        }
    }
    file.Commit();
    return result;
}
