// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// ICodec: a streaming compressor driven like zlib, through codec_io_s.
#pragma once

#include <cstdint>

// Buffer fields have the meaning of zlib's stream fields of the same names;
// the codec copies them in before each call and back after it.
struct codec_io_s {
    const unsigned char* next_in = nullptr;
    std::uint32_t avail_in = 0;
    std::uint32_t total_in = 0;
    unsigned char* next_out = nullptr;
    std::uint32_t avail_out = 0;
    std::uint32_t total_out = 0;
    void* observer = nullptr;  // progress hook; unused
    std::int32_t level = 6;    // 0..9, read when compression starts
};

class ICodec {
public:
    virtual ~ICodec() = default;
    virtual void Compress(codec_io_s& io) = 0;
    virtual std::uint32_t Decompress(codec_io_s& io) = 0;
    // Finishes the stream; false when more output space is needed.
    virtual bool End(codec_io_s& io) = 0;
};
