// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CDeflate: raw deflate (no zlib header or trailer) over zlib.
//
// Compress: first call sets up compression at io.level; each call runs
// deflate once without flushing. End: runs the finish step once; true when
// the stream is complete (the codec may then start a new stream), false
// when it must be called again with fresh output space.
#pragma once

#include <zlib.h>

#include "archive/Codec.h"

class CDeflate : public ICodec {
public:
    CDeflate();
    ~CDeflate() override;
    CDeflate(const CDeflate&) = delete;
    CDeflate& operator=(const CDeflate&) = delete;

    void Compress(codec_io_s& io) override;
    // Inflates zlib-wrapped data; returns total_out.
    std::uint32_t Decompress(codec_io_s& io) override;
    bool End(codec_io_s& io) override;

private:
    void Load(const codec_io_s& io);
    void Store(codec_io_s& io) const;
    const char* Message(int result) const;
    void Release();

    z_stream stream_;
    bool initialised_ = false;
    bool compressing_ = false;
};
