// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The redirect job: the compressed copies of a project's packages that a
// game server's download redirect hands to clients, one per checked input
// that is an Unreal package, written into a folder as NAME.EXT.uz
// (package versions below 100, the engine-1 games) or NAME.EXT.uz2.
//
// The packages are compressed in parallel (DeflateThreadCount threads).
// Each compressed file is decoded again and compared with its package
// before it is kept, in a temporary file created exclusively in the
// folder. Only when every package is done do the temporary files take
// their names, so a job that fails or is cancelled leaves no new file and
// every older one as it was. A compressed file that is not smaller than its
// package is not written (the games' clients stop a download at the
// package's size, so it could never arrive) and is reported instead.
// Progress and cancel go through the document's CZipNotification, whose
// done flag is set on every way out.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/uz/UzFile.h"
#include "foundation/Error.h"

class CMcDoc;
class CZipNotification;

struct SMcRedirectOptions {
    std::string folder;
    // Nothing: .uz below package version 100, .uz2 from 100 on.
    std::optional<EUzFormat> format;
    std::int32_t signature = kUzSignatureUt;  // of .uz files
    bool replace = false;                     // whether existing files may be replaced
    // Whether a format the package's game cannot read (.uz of a version from
    // 100 on, .uz2 below) is written all the same.
    bool anyFormat = false;
    unsigned threads = 0;        // 0: DeflateThreadCount()
    bool failOnSkipped = false;  // a package not worth compressing fails the job
};

struct SMcRedirectFile {
    std::string input;   // the package
    std::string output;  // the compressed file, written or not
    EUzFormat format = EUzFormat::Uz;
    std::uint64_t inputBytes = 0;
    std::uint64_t outputBytes = 0;  // the compressed size
    bool written = false;           // false: not smaller than the package
    std::string fingerprint;        // of the package as compressed (RedirectFingerprint)
};

struct SMcRedirectResult {
    // Why the job failed: the error, or kReleaseCancelled; nothing on success.
    std::optional<CError> error;
    // The packages in project order.
    std::vector<SMcRedirectFile> files;

    bool Ok() const { return !error; }
    std::size_t Skipped() const;
};

inline constexpr const char* kRedirectTask = "Compressing redirect files";
// In the error of a job that fails on a skipped package.
inline constexpr const char* kRedirectNothingWritten = "Nothing written";
inline constexpr const char* kRedirectNotSmaller = "Not smaller than the package (serve the package itself)";

// The package version of a file that starts with these bytes; nothing when
// they are not the start of an Unreal package.
std::optional<std::uint16_t> RedirectPackageVersion(const unsigned char* head, std::size_t size);
EUzFormat RedirectFormatOf(std::uint16_t packageVersion);
// The package version of the file at path; nothing when it is no package.
std::optional<std::uint16_t> RedirectPackageVersionOf(const std::string& path);
// The format the options choose for the package at path of that version;
// one its game cannot read fails unless anyFormat.
EUzFormat RedirectFormatFor(const std::string& path, std::uint16_t packageVersion,
                            const SMcRedirectOptions& options);
// A fingerprint of a package's contents (its CRC-32 and Adler-32, in
// hexadecimal): what tells a changed package from one that was only
// touched, at the speed of reading it.
std::string RedirectFingerprint(const unsigned char* data, std::size_t size);
// The same of the file at path, read in pieces; errors name it.
std::string RedirectFileFingerprint(const std::string& path);
// Whether a file name has the extension of a package of one of the games.
bool IsPackageName(std::string_view name);
// NAME.EXT.uz or NAME.EXT.uz2.
std::string RedirectFileName(const std::string& nameExt, EUzFormat format);

// The files the job would write for the document's checked inputs, in
// project order, with their package sizes; nothing is written. A format
// that does not fit a package's version fails unless anyFormat.
std::vector<SMcRedirectFile> PlanRedirect(const CMcDoc& doc, const SMcRedirectOptions& options);

SMcRedirectResult WriteRedirect(CMcDoc& doc, const SMcRedirectOptions& options);
// The same for the files plan gives (called inside the job, where its
// errors end it), reporting to n.
SMcRedirectResult WriteRedirectFiles(CZipNotification& n, const SMcRedirectOptions& options,
                                     const std::function<std::vector<SMcRedirectFile>()>& plan);

struct SMcUncompressed {
    std::string output;                  // the path written
    std::optional<std::string> warning;  // the stored name is not the file's own
};

// Restores the package of a .uz or .uz2 file into folder, under the name a
// .uz stores or, for a .uz2, the file's own name without ".uz2", decoding
// as a stream. A stored name with a folder in it or starting with a dot is
// refused; so is a result that is empty or, under a package's name (a .uz
// has no checksum), does not read as a package. An existing file is
// replaced only when allowed. Temporary files a killed run left for that
// name are removed first. Errors name the file.
SMcUncompressed UncompressRedirect(const std::string& path, const std::string& folder, bool replace);
