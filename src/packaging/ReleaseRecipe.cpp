// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "packaging/ReleaseRecipe.h"

#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <utility>

#include "foundation/Error.h"
#include "foundation/Text.h"
#include "packaging/UmodRelease.h"
#include "packaging/ZipRelease.h"
#include "platform/FileStatus.h"
#include "project/Job.h"
#include "project/McDoc.h"

namespace {

// Within one of these tables every container has a different ContainerSetting, so a setting
// matches at most one entry. Across tables the numbers repeat (Tar and UmodGz are both 1), so a
// setting means something only together with its release kind.
constexpr std::array kZipContainers{EMcContainer::Zip};
constexpr std::array kGZipContainers{EMcContainer::TarGz, EMcContainer::Tar};
constexpr std::array kUmodContainers{EMcContainer::UmodZip, EMcContainer::UmodGz, EMcContainer::Umod};

// The document's setting a container stands for: the GZip compression
// (0 gzip, 1 plain TAR) or the UMOD archiving (0 ZIP, 1 gzip, 2 as is).
int ContainerSetting(EMcContainer container) {
    switch (container) {
        case EMcContainer::Tar:
        case EMcContainer::UmodGz:
            return 1;
        case EMcContainer::Umod:
            return 2;
        default:
            return 0;
    }
}

// Uses stat, which follows symbolic links, so a link and its target give the same pair, as do two
// hard links to one file. A path that stat can't reach has no identity.
std::optional<std::pair<dev_t, ino_t>> FileIdentity(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return std::pair{st.st_dev, st.st_ino};
}

// Three suffixes a, b, c read "a, b or c", two read "a or b", and one stands alone. The " or "
// goes before the last one only.
std::string ListOfSuffixes(const std::vector<std::string>& suffixes) {
    std::string list;
    for (std::size_t i = 0; i < suffixes.size(); ++i)
        list += (i == 0 ? "" : i + 1 == suffixes.size() ? " or " : ", ") + suffixes[i];
    return list;
}

// Runs a release writer as an archive job; a job that cannot be started or
// a failure that escapes it ends in result.error, naming output.
template <class Job>
std::optional<CError> RunAsJob(const std::string& output, const Job& start) {
    try {
        // A CError leaves as it was thrown, with the file it already names; only a refused start
        // and other standard exceptions get output as their file.
        if (start() < 0) return CError::File(output, kReleaseNotStarted);
    } catch (const CError& e) {
        return e;
    } catch (const std::exception& e) {
        return CError::File(output, e.what());
    }
    return std::nullopt;
}

std::optional<CError> MakeFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A folder that is already there is no error. The number is passed on only from the generic
    // category, where it is an errno value; a number of another category would be misread as one,
    // so it becomes 0.
    if (ec)
        return CError::File(folder, ec.message(), ec.category() == std::generic_category() ? ec.value() : 0);
    return std::nullopt;
}

}  // namespace

const char* ReleaseKindName(EMcReleaseKind kind) {
    switch (kind) {
        case EMcReleaseKind::Zip:
            return "zip";
        case EMcReleaseKind::GZip:
            return "gzip";
        case EMcReleaseKind::Umod:
            return "umod";
        case EMcReleaseKind::Redirect:
            return "redirect";
    }
    return "zip";
}

std::span<const EMcContainer> ReleaseContainers(EMcReleaseKind kind) {
    switch (kind) {
        case EMcReleaseKind::Zip:
            return kZipContainers;
        case EMcReleaseKind::GZip:
            return kGZipContainers;
        case EMcReleaseKind::Umod:
            return kUmodContainers;
        case EMcReleaseKind::Redirect:
            break;
    }
    return {};
}

// Finds the one container of the kind whose number equals the document's setting. A GZip setting
// of 1 gives the mask of Tar; a setting of 5 matches no container and gives nothing. The UT2 flag
// is only worked out for a UMOD: type 2 sets it outright, type 0 leaves it to what the project
// looks like.
std::optional<std::string> ReleaseSaveMask(const CMcDoc& doc, EMcReleaseKind kind) {
    const std::span<const EMcContainer> containers = ReleaseContainers(kind);
    int setting = 0;
    bool ut2mod = false;
    switch (kind) {
        case EMcReleaseKind::Zip:
            break;
        case EMcReleaseKind::GZip:
            setting = doc.GetGZipCompressMode();
            break;
        case EMcReleaseKind::Umod:
            setting = doc.GetUmodArchive();
            ut2mod = doc.GetUmodType() == 2 || (doc.GetUmodType() == 0 && IsUt2003Project(doc));
            break;
        case EMcReleaseKind::Redirect:
            return std::nullopt;
    }
    for (EMcContainer container : containers)
        if (ContainerSetting(container) == setting) return ContainerMask(container, ut2mod);
    return std::nullopt;
}

std::string ReleaseSummary(const std::string& output, const SMcReleaseResult& result) {
    std::string line = output + ": " + std::to_string(result.entries) +
                       (result.entries == 1 ? " entry, " : " entries, ") + std::to_string(result.inputBytes) +
                       " bytes packed into " + std::to_string(result.outputBytes) + " bytes";
    // With no input bytes there is no ratio to show, so the bracket is left out. 2000 bytes packed
    // into 500 end in "(25.0%)".
    if (result.inputBytes > 0) line += " (" + PercentText(result.outputBytes, result.inputBytes) + ")";
    return line;
}

SMcRedirectTotals RedirectTotals(const SMcRedirectResult& result) {
    SMcRedirectTotals totals;
    for (const SMcRedirectFile& file : result.files) {
        // A skipped file adds to the count but not to the bytes, so that a ratio made from the
        // totals covers written files only.
        if (!file.written) {
            ++totals.skipped;
            continue;
        }
        ++totals.written;
        totals.inputBytes += file.inputBytes;
        totals.outputBytes += file.outputBytes;
    }
    return totals;
}

std::string PercentText(std::uint64_t part, std::uint64_t whole) {
    char text[32];
    // Doubles keep 100 * part from overflowing 64 bits. The result may pass 100%, as 150 of 100
    // gives "150.0%", and the longest possible text, 22 digits with ".0%", still fits the buffer.
    std::snprintf(text, sizeof text, "%.1f%%",
                  whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return text;
}

// ---- CReleaseRecipe ----

CReleaseRecipe::CReleaseRecipe(CMcDoc& doc, EMcReleaseKind kind, SMcCheckOptions base)
    : doc_(doc), kind_(kind), options_(std::move(base)), projectFile_(doc.GetProjectFile().GetPath()) {
    // Done at construction so that the check and SetOutput already read the filled-in settings. A
    // project without inputs is left as it is.
    if (kind == EMcReleaseKind::Umod && !doc.GetInputs().empty()) SetUmodDefaults(doc);
}

void CReleaseRecipe::SetRedirectOptions(const SMcRedirectOptions& options) {
    redirect_ = options;
}

// The result is kept, so the document's settings at the first call decide it; a SetOutput made
// afterwards does not run the check again. If the check throws, nothing is kept and the next call
// starts over.
const SMcReleaseCheck& CReleaseRecipe::Check() {
    // By the settings the output's name left.
    if (!check_) check_ = CheckReleaseOf(doc_, ReleaseCheckOptions(doc_, kind_, options_));
    return *check_;
}

bool CReleaseRecipe::AcceptFindings(IReleaseQueries& queries) {
    const std::vector<SMcFinding>& findings = Check().findings;
    const bool errors = CountFindings(findings, EMcSeverity::Error) > 0;
    // Findings below a warning let the release go on without a question.
    if (!errors && CountFindings(findings, EMcSeverity::Warning) == 0) return true;
    return queries.WriteDespiteFindings(findings, errors);
}

void CReleaseRecipe::RefuseOutput(const std::string& path) const {
    static constexpr const char* kProjectFile = "This is the project file";
    static constexpr const char* kInput = "This is an input of the project";
    // The same file by name (ignoring case, as the project compares paths)
    // or, when the output exists, by identity; a new output needs no look
    // at the inputs' files, and the first one that exists reads them once.
    if (!projectFile_.empty() && StrEqualNoCase(path, projectFile_)) throw CError::File(path, kProjectFile);
    for (const CMcInput& input : doc_.GetInputs())
        if (StrEqualNoCase(path, input.GetName())) throw CError::File(path, kInput);
    const auto identity = FileIdentity(path);
    // A path stat can't follow ends here, a dangling link included; the name comparisons above
    // have already covered an input or project file that doesn't exist yet.
    if (!identity) return;
    // The map is filled once and then reused for every output, which spares a redirect with many
    // files from reading all inputs again for each. Inputs or a project file changed after that
    // are not seen here.
    if (!known_) {
        known_.emplace();
        for (const CMcInput& input : doc_.GetInputs())
            if (const auto id = FileIdentity(input.GetName())) known_->emplace(*id, kInput);
        // Assigns where the loop above used emplace, so a file that is both an input and the
        // project file is refused as the project file.
        if (const auto id = FileIdentity(projectFile_)) (*known_)[*id] = kProjectFile;
    }
    if (const auto it = known_->find(*identity); it != known_->end()) throw CError::File(path, it->second);
    // A symbolic link counts as the file it names; a dangling one as a file.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
        throw CError::File(path, S_ISDIR(target.st_mode) ? "Is a directory" : kNotRegularFile);
}

bool CReleaseRecipe::AskExisting(const std::string& path, IReleaseQueries& queries) const {
    struct stat link {};
    // lstat looks at the link itself, so a dangling link counts as something there and is asked
    // about. When nothing is at the path, the answer is yes without a question.
    return ::lstat(path.c_str(), &link) != 0 || queries.ReplaceExisting(path, {});
}

bool CReleaseRecipe::SetOutput(const std::string& output, IReleaseQueries& queries, bool privateOutput) {
    if (output == "-" && !privateOutput) throw CError::File(output, "\"-\" is no file name here");
    if (kind_ == EMcReleaseKind::Redirect) {
        if (const auto status = CFileStatus::Query(output); status && !status->IsDirectory())
            throw CError::File(output, "Not a directory");
        // Works on a copy, and the members are set only after the last file has passed. A refusal
        // or a no halfway leaves the recipe with its earlier output, options and plan.
        SMcRedirectOptions options = redirect_;
        options.folder = output;
        // Whatever the caller's options said, replace starts off and turns on only when an
        // existing file was met and the answer was yes. A single no ends the loop, so at the end
        // it holds for all existing files.
        options.replace = false;
        std::vector<SMcRedirectFile> files = PlanRedirect(doc_, options);
        for (const SMcRedirectFile& file : files) {
            RefuseOutput(file.output);
            struct stat link {};
            if (::lstat(file.output.c_str(), &link) != 0) continue;
            if (!queries.ReplaceExisting(file.output, {})) return false;
            options.replace = true;
        }
        redirect_ = std::move(options);
        redirectFiles_ = std::move(files);
        output_ = output;
        return true;
    }

    const std::span<const EMcContainer> containers = ReleaseContainers(kind_);
    const auto container = ContainerOfName(output, containers);
    if (!container)
        throw CError::File(output, std::string("Wrong extension: ") + ReleaseKindName(kind_) + " writes " +
                                       ListOfSuffixes(ContainerSuffixList(containers)));
    if (!privateOutput) {
        RefuseOutput(output);
        if (!AskExisting(output, queries)) return false;
    }
    // An input that exists but is no regular file (a device, a pipe, a
    // folder) refuses the release at once; a missing one is the check's.
    const bool allInputs = kind_ == EMcReleaseKind::Umod;
    for (const CMcInput& input : doc_.GetInputs()) {
        if (!allInputs && !input.GetSelect()) continue;
        const auto status = CFileStatus::Query(input.GetName());
        if (status && !status->IsRegular()) throw CError::File(input.GetName(), kNotRegularFile);
    }
    // The name chooses the container of this release; a setting that
    // already says so is left untouched (and the project unmodified).
    const int setting = ContainerSetting(*container);
    // The document is changed only from here on, after every refusal and question, so an output
    // that is turned down leaves its settings alone.
    if (kind_ == EMcReleaseKind::GZip && doc_.GetGZipCompressMode() != setting)
        doc_.SetGZipCompressMode(setting);
    if (kind_ == EMcReleaseKind::Umod && doc_.GetUmodArchive() != setting) doc_.SetUmodArchive(setting);
    // The archive writers are handed nothing but the document, so the output's path has to be in
    // it before Run.
    doc_.SetArchiveFile(output);
    output_ = output;
    return true;
}

// Needs a SetOutput that returned true, which leaves the folder and planned files for a redirect
// or the document's archive path for the others. Findings are passed on only if Check has run; Run
// doesn't start it.
SMcRecipeResult CReleaseRecipe::Run(IArchiveProgressView* view) {
    SMcRecipeResult result;
    if (check_) result.findings = check_->findings;
    const bool redirect = kind_ == EMcReleaseKind::Redirect;
    if (redirect && (result.error = MakeFolder(output_))) return result;
    // A redirect also lands on the last choice here, but the job below never calls writer for it.
    SMcReleaseResult (*writer)(CMcDoc&) = kind_ == EMcReleaseKind::Zip    ? &WriteZip
                                          : kind_ == EMcReleaseKind::GZip ? &WriteGZip
                                                                          : &WriteUmod;
    const auto failure = RunAsJob(output_, [&] {
        return RunArchiveJob(
            doc_,
            [&](CMcDoc& doc) {
                if (redirect)
                    result.redirect =
                        WriteRedirectFiles(doc.GetZipNotification(), redirect_, [&] { return redirectFiles_; });
                else
                    result.archive = writer(doc);
                // Returns 0 even when the writer failed, since its error is already in result; a
                // negative value is kept for a job that did not start.
                return 0;
            },
            view);
    });
    // A failure of the job itself goes first, as the writer may then have left no outcome of its
    // own.
    result.error = failure ? failure : redirect ? result.redirect.error : result.archive.error;
    return result;
}

// ---- CServerRedirectRecipe ----

CServerRedirectRecipe::CServerRedirectRecipe(const SGameInstall& install, const CStockData& stock,
                                             SMcServerOptions options)
    : set_(ChooseServerPackages(install, stock)), options_(std::move(options)) {}

SMcServerResult CServerRedirectRecipe::Run(CZipNotification& n, IReleaseQueries& queries,
                                           IArchiveProgressView* view) {
    SMcServerOptions options = options_;
    const bool replace = options.redirect.replace;
    // With replace set, foreign files are overwritten without a question; otherwise each one the
    // sync reports is put to the front end.
    options.replaceForeign = [&](const std::string& path) {
        return replace || queries.ReplaceExisting(path, kServerForeignFile);
    };
    SMcServerResult result;
    // Comes before MakeFolder, so a dry run does not create the folder.
    if (options.dryRun) return SyncServerRedirect(set_, options, n);
    if ((result.error = MakeFolder(options.redirect.folder))) return result;
    const auto failure = RunAsJob(options.redirect.folder, [&] {
        return RunArchiveJob(
            n,
            [&] {
                result = SyncServerRedirect(set_, options, n);
                return 0;
            },
            view);
    });
    // Assigned only on a failure, because the sync's own error is already in result and an empty
    // value would erase it.
    if (failure) result.error = failure;
    return result;
}
