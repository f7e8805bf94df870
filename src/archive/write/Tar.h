// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CTar: writes a TAR archive of files and in-memory texts, plain or
// gzip-compressed (at the level of zlib's default, deflated in chunks on
// worker threads by CGzipFile), streaming it through CZipStreamTar in
// 1 MiB pieces (file data read into them in whole blocks).
//
// Both writers delete any file at the path first. With a notification they
// set task "Saving TAR archive", the counters (total bytes = an estimate of
// the archive size), advance total bytes done per piece (the gzip writer as
// its compressed chunks reach the file) and stop at a cancel (the output is
// then closed normally; the caller deletes it). Any error, a failed write
// included, closes and deletes the output and is passed on.
#pragma once

#include <string>

#include "archive/write/TarFile.h"
#include "archive/ZipNotification.h"

class CTar {
public:
    // Fails with CError("Unsafe name in archive: " + name) for an entry name
    // that would leave the folder the archive is unpacked into.
    explicit CTar(const CTarFile_l& entries);

    void SaveTar(const std::string& path, CZipNotification* notification);
    void SaveGzip(const std::string& path, CZipNotification* notification);

    // Each entry's size plus its header block and the padding of its last
    // data block, and the two end blocks; a file's size is read from its status.
    std::uint64_t EstimateSize() const;

private:
    void Save(const std::string& path, bool gzip, CZipNotification* notification);

    CTarFile_l entries_;
};
