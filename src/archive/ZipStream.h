// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// IZipStream: the byte stream every container writer of the archive
// library reads from and writes to. Implemented by a disk file and by the
// streams that produce a TAR or UMOD archive while they are read.
//
// Positions and sizes are 64-bit so that a container can tell when a value
// no longer fits its own 32-bit fields; counts of one transfer are size_t.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class IZipStream {
public:
    virtual ~IZipStream() = default;

    virtual bool CanSeek() = 0;
    virtual bool CanRead() = 0;
    virtual bool CanWrite() = 0;
    // origin 0 = from the start, 1 = from the current position, 2 = from the end.
    virtual void Seek(std::int64_t offset, int origin) = 0;
    virtual std::int64_t Tell() = 0;
    virtual bool IsEof() = 0;
    // Bytes placed in the buffer, 0 to count.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Names the stream; the first part of its error messages.
    virtual std::string GetName() = 0;
    virtual std::int64_t GetSize() = 0;

    // Copies count bytes from source in pieces of at most 8192 bytes; a short
    // read fails with (source name, "Not enough data").
    void CopyFrom(IZipStream& source, std::int64_t count);
};
