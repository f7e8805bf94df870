// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// A release from start to end, the same for the window and the command
// line: the release check's view of it, the outputs it refuses, the
// questions it asks, the job that writes it and the one outcome; the front
// ends only answer the questions and present what comes back.
//
// The steps, in the order a front end takes them (the window checks before
// its save dialog, the command line refuses an output first):
//   Check / AcceptFindings  the release check and, when it finds an error
//                           or a warning, whether to write all the same
//   SetOutput               the refusals and whether to replace what is there
//   Run                     the job, behind the front end's progress view
//
// Refused outputs (CError(output, reason)): "-" (a stream, only where the
// caller makes it a private file), a name without a suffix of the kind's
// containers, the project file, an input of the project (the same name
// ignoring case, or the same file), a folder or a device. An input that is
// no regular file refuses the release too.
#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "archive/ContainerNames.h"
#include "foundation/Error.h"
#include "packaging/RedirectRelease.h"
#include "packaging/ReleaseCheckOptions.h"
#include "packaging/ReleaseJob.h"
#include "packaging/ServerRedirect.h"
#include "project/ReleaseCheck.h"

class CMcDoc;
class CZipNotification;
class IArchiveProgressView;

// The questions of a release. The window answers through its dialogs, the
// command line from its options. A front end may also refuse in words of
// its own (which option would have said yes) by throwing a CError that
// names the file; false refuses quietly.
class IReleaseQueries {
public:
    virtual ~IReleaseQueries() = default;
    // path is there (a file or a link to one): whether to write over it.
    // note says more of it ("not written by this program") or is empty.
    virtual bool ReplaceExisting(const std::string& path, const std::string& note) = 0;
    // The release check found findings, errors among them when hasErrors
    // (otherwise warnings): whether to write all the same.
    virtual bool WriteDespiteFindings(const std::vector<SMcFinding>& findings, bool hasErrors) = 0;
};

// "zip", "gzip", "umod", "redirect": the kind as the command line names it.
const char* ReleaseKindName(EMcReleaseKind kind);
// The containers a kind writes (none for a redirect folder).
std::span<const EMcContainer> ReleaseContainers(EMcReleaseKind kind);
// The save dialog's mask of an archive release by the document's settings
// (the GZip compression, the UMOD type and archiving); nothing when a
// setting names no container.
std::optional<std::string> ReleaseSaveMask(const CMcDoc& doc, EMcReleaseKind kind);

// The summary of a written archive: "OUT: N entries, B bytes packed into C
// bytes (R%)".
std::string ReleaseSummary(const std::string& output, const SMcReleaseResult& result);

// The totals of a redirect job: the files written, those not worth
// compressing, and the bytes of the written ones before and after.
struct SMcRedirectTotals {
    std::size_t written = 0;
    std::size_t skipped = 0;
    std::uint64_t inputBytes = 0;
    std::uint64_t outputBytes = 0;
};
SMcRedirectTotals RedirectTotals(const SMcRedirectResult& result);
// part of whole as "12.5%" ("0.0%" of nothing).
std::string PercentText(std::uint64_t part, std::uint64_t whole);

// The outcome of a release.
struct SMcRecipeResult {
    // Why nothing was written: a refusal, a failure or kReleaseCancelled
    // (IsCancelled); nothing when the release was written or a question was
    // answered no.
    std::optional<CError> error;
    bool declined = false;       // a question was answered no: nothing written, nothing to show
    SMcReleaseResult archive;    // ZIP, TAR, UMOD
    SMcRedirectResult redirect;  // the redirect files
    std::vector<SMcFinding> findings;

    bool Ok() const { return !error && !declined; }
};

// The message of a job that could not be started.
inline constexpr const char* kReleaseNotStarted = "The job could not be started";

class CReleaseRecipe {
public:
    // base: what is known of the user's games; the recipe puts in the
    // release's own view of itself (ReleaseCheckOptions). A UMOD fills in
    // its empty settings (SetUmodDefaults) as the Archive tab does.
    CReleaseRecipe(CMcDoc& doc, EMcReleaseKind kind, SMcCheckOptions base = {});

    // A redirect's format, signature, threads, anyFormat and failOnSkipped;
    // the folder and replace are SetOutput's.
    void SetRedirectOptions(const SMcRedirectOptions& options);
    // The file the project was read from (the document's project file
    // unless given): never written over.
    void SetProjectFile(const std::string& path) { projectFile_ = path; }

    // The release check, run once.
    const SMcReleaseCheck& Check();
    // Asks WriteDespiteFindings when the check finds an error or a warning;
    // whether the release goes on. A check that fails throws.
    bool AcceptFindings(IReleaseQueries& queries);

    // Takes output, the archive file or the redirect folder (an absolute
    // path), after the refusals above; asks ReplaceExisting of each file
    // there and returns false when one is answered no. The output's suffix
    // chooses the container (the GZip compression, the UMOD archiving) for
    // this release. A private output (a temporary file of the caller's,
    // copied to a stream afterwards) is neither refused nor asked about.
    bool SetOutput(const std::string& output, IReleaseQueries& queries, bool privateOutput = false);
    const std::string& Output() const { return output_; }

    // Writes the release as an archive job behind view (may be null); a
    // missing redirect folder is made first.
    SMcRecipeResult Run(IArchiveProgressView* view);

private:
    void RefuseOutput(const std::string& path) const;
    bool AskExisting(const std::string& path, IReleaseQueries& queries) const;

    CMcDoc& doc_;
    EMcReleaseKind kind_;
    SMcCheckOptions options_;  // what is known of the games
    std::optional<SMcReleaseCheck> check_;
    std::string projectFile_;
    std::string output_;
    SMcRedirectOptions redirect_;
    std::vector<SMcRedirectFile> redirectFiles_;
    // The refusal of each file the project's inputs and its file are, by
    // device and inode; read when the first output that exists is looked at.
    mutable std::optional<std::map<std::pair<dev_t, ino_t>, const char*>> known_;
};

// A game server's redirect folder kept in step (SyncServerRedirect), with
// a foreign file in the folder asked about through ReplaceExisting.
class CServerRedirectRecipe {
public:
    CServerRedirectRecipe(const SGameInstall& install, const CStockData& stock, SMcServerOptions options);

    // What the server offers clients, with the names it misses.
    const SMcServerSet& Set() const { return set_; }
    // A dry run plans on the caller's thread; otherwise the folder is made
    // when missing and the job runs behind view.
    // Progress and cancel go through n.
    SMcServerResult Run(CZipNotification& n, IReleaseQueries& queries, IArchiveProgressView* view);

private:
    SMcServerSet set_;
    SMcServerOptions options_;
};
