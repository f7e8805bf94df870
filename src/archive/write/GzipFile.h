// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CGzipFile: writes one gzip member to a new file (any file at the path is
// replaced), its deflate data compressed in chunks on worker threads
// (CChunkDeflate), so the bytes are the same for any number of threads.
//
// The header is the one zlib's gzip writer makes (no name, no time, system
// Unix); the trailer holds the CRC-32 and the size of the input modulo 2^32.
// Failures raise (path, system or zlib text). A file not closed with Close
// is left incomplete for the caller to delete.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "archive/write/ChunkDeflate.h"
#include "foundation/FileHandle.h"

// The libdeflate level of a gzip member at a zlib level (-1 for zlib's
// default): zlib's default compresses at the level chosen for the format.
int GzipEngineLevel(int level);

class CGzipFile {
public:
    // Called on the writing thread with the input bytes of each chunk as it
    // reaches the file.
    using Progress = std::function<void(std::size_t inputBytes)>;

    // level on zlib's scale; it also sets the header's extra flags.
    CGzipFile(const std::string& path, int level, unsigned threads = DeflateThreadCount());
    CGzipFile(const CGzipFile&) = delete;
    CGzipFile& operator=(const CGzipFile&) = delete;

    void SetProgress(Progress progress) { progress_ = std::move(progress); }
    void Write(const void* data, std::size_t size);
    // Drops the input not yet compressed; Close then ends the member with
    // what reached the file.
    void Cancel();
    // Finishes the member, writes the trailer and closes the file.
    void Close();

private:
    void Put(const void* data, std::size_t size);

    std::string path_;
    CFileHandle file_;
    CChunkDeflate deflate_;
    Progress progress_;
    bool finished_ = false;
};
