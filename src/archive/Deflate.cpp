// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/Deflate.h"

#include <cstring>

#include "foundation/Error.h"

// Drives one z_stream in either direction, chosen by the first Compress or Decompress call and
// fixed until End completes. Each call copies the caller's buffer fields in with Load, runs zlib
// once and copies them back with Store. A throw skips Store, so io keeps its values from before
// the call.
CDeflate::CDeflate() { std::memset(&stream_, 0, sizeof stream_); }

CDeflate::~CDeflate() { Release(); }

// Teardown must match the setup, as deflateEnd and inflateEnd free different state; the cleared
// flags let the next call choose either direction.
void CDeflate::Release() {
    if (initialised_) {
        if (compressing_)
            deflateEnd(&stream_);
        else
            inflateEnd(&stream_);
    }
    std::memset(&stream_, 0, sizeof stream_);
    initialised_ = false;
    compressing_ = false;
}

void CDeflate::Load(const codec_io_s& io) {
    stream_.next_in = const_cast<Bytef*>(io.next_in);
    stream_.avail_in = io.avail_in;
    stream_.total_in = io.total_in;
    stream_.next_out = io.next_out;
    stream_.avail_out = io.avail_out;
    stream_.total_out = io.total_out;
}

void CDeflate::Store(codec_io_s& io) const {
    io.next_in = stream_.next_in;
    io.avail_in = stream_.avail_in;
    // zlib's totals may be 64 bits wide; io keeps the low 32, so they wrap at 4 GiB.
    io.total_in = static_cast<std::uint32_t>(stream_.total_in);
    io.next_out = stream_.next_out;
    io.avail_out = stream_.avail_out;
    io.total_out = static_cast<std::uint32_t>(stream_.total_out);
}

const char* CDeflate::Message(int result) const { return stream_.msg ? stream_.msg : zError(result); }

void CDeflate::Compress(codec_io_s& io) {
    if (initialised_ && !compressing_) throw CError("CDeflate::Compress", "Illegal use");
    if (!initialised_) {
        // Negative window bits ask zlib for raw deflate, here with a 32 KiB window.
        const int setup = deflateInit2(&stream_, io.level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (setup != Z_OK) {
            // Built before the wipe, which clears the msg that Message reads.
            const CError error("CDeflate::Compress", Message(setup));
            std::memset(&stream_, 0, sizeof stream_);
            throw error;
        }
        initialised_ = true;
        compressing_ = true;
    }
    Load(io);
    const int result = deflate(&stream_, Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress was possible; the caller can go on with more input or
    // output space.
    if (result != Z_OK && result != Z_BUF_ERROR) throw CError("CDeflate::Compress", Message(result));
    Store(io);
}

std::uint32_t CDeflate::Decompress(codec_io_s& io) {
    if (initialised_ && compressing_) throw CError("CDeflate::Decompress", "Illegal use");
    if (!initialised_) {
        const int setup = inflateInit(&stream_);
        if (setup != Z_OK) {
            const CError error("CDeflate::Decompress", Message(setup));
            std::memset(&stream_, 0, sizeof stream_);
            throw error;
        }
        initialised_ = true;
        compressing_ = false;
    }
    Load(io);
    const int result = inflate(&stream_, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
        throw CError("CDeflate::Decompress", Message(result));
    Store(io);
    return io.total_out;
}

bool CDeflate::End(codec_io_s& io) {
    if (!initialised_) return true;
    Load(io);
    const int result = compressing_ ? deflate(&stream_, Z_FINISH) : inflate(&stream_, Z_FINISH);
    if (result != Z_OK && result != Z_STREAM_END) throw CError("CDeflate::End", Message(result));
    Store(io);
    if (result != Z_STREAM_END) return false;
    // Comes after Store, since Release zeroes the pointers and counters that Store copies.
    Release();
    return true;
}
