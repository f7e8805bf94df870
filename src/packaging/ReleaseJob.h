// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// What the release writers share: the outcome of a job, and the frame that
// runs a job's body against the document's progress notification.
//
// A release job never reports a failure as success: the outcome keeps the
// error that ended it whole (its file, reason, context and severity), or
// one that reads "Cancelled". A job writes a
// temporary file beside its output and puts it in the output's place only
// when the job has succeeded: a job that fails or is cancelled leaves no
// file behind and an archive that was there before untouched. The
// notification's done flag is set on every way out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Error.h"

class CMcDoc;
class CMcInput;
class CZipNotification;

struct SMcReleaseResult {
    // Why the job failed: the error, or kReleaseCancelled; nothing on success.
    std::optional<CError> error;
    std::uint64_t entries = 0;      // entries of the archive (items of a UMOD package)
    std::uint64_t inputBytes = 0;   // bytes of those entries before packing
    std::uint64_t outputBytes = 0;  // size of the written file

    bool Ok() const { return !error; }
};

inline constexpr const char* kReleaseCancelled = "Cancelled";
// Whether an outcome's error is the cancel, which the front ends do not
// show as a failure.
bool IsCancelled(const std::optional<CError>& error);
inline constexpr const char* kNotRegularFile = "Not a regular file";
// Why a release does not write over a file that is there (the front ends
// may add how to get past it).
inline constexpr const char* kFileExists = "File exists";
// kFileExists, with what note says of the file after a comma when it says
// anything.
std::string FileExistsReason(const std::string& note = {});

// Text of the notification fields a job sets when it starts.
struct SMcReleaseStart {
    std::string task;
    std::string fileName;
    std::int32_t totalFiles = 0;
};

// The frame every release job runs in: sets up the notification n (the
// given texts, the other counters 0, cancel and done clear), runs body and
// returns whatever failure ends it (ReleaseFailure), or nothing. Done is set
// last, on every way out.
std::optional<CError> RunReleaseFrame(CZipNotification& n, const SMcReleaseStart& start,
                                      const std::function<void()>& body);

// Runs body as the job writing outputPath, in the frame above, and turns
// whatever ends it into the outcome. A cancel seen after body returns
// counts as a failure. Body writes to the path it is given, a new file in
// the output's folder; on success that file replaces outputPath (through a
// symbolic link, the file the link names, keeping its permissions), on
// failure it is deleted. Whether an existing output may be replaced is the
// caller's decision. Errors name outputPath, never the temporary file. Done
// is set last.
using ReleaseBody = std::function<void(CZipNotification&, SMcReleaseResult&, const std::string& writePath)>;
SMcReleaseResult RunRelease(CMcDoc& doc, const std::string& outputPath, const SMcReleaseStart& start,
                            const ReleaseBody& body);

// Runs body; returns whatever failure ends it: the CError thrown, or one
// made of another exception's text ("Out of memory" for a failed
// allocation); nothing when body returns.
std::optional<CError> ReleaseFailure(const std::function<void()>& body);

// An input that goes into a release, with its size.
struct SMcReleaseInput {
    const CMcInput* input;
    std::uint64_t size;
};

// The inputs whose file status can be read, in project order; with
// selectedOnly, only those whose check mark is set. One that is not a
// regular file (a FIFO, a device, a folder) fails with
// CError(path, kNotRegularFile).
std::vector<SMcReleaseInput> ReleaseInputs(const CMcDoc& doc, bool selectedOnly);

// Strips the leading '/' of an entry name, so that every name in a release
// is relative to the folder it is unpacked in.
std::string RelativeEntryName(std::string name);
