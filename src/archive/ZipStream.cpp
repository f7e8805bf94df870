// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/ZipStream.h"

#include <algorithm>

#include "foundation/Error.h"

// Moves bytes between two streams through a fixed stack buffer; a zero or negative count copies
// nothing, and 10000 bytes go as 8192 then 1808, with earlier pieces staying written if a later
// read falls short.
void IZipStream::CopyFrom(IZipStream& source, std::int64_t count) {
    constexpr std::size_t kPiece = 8192;
    unsigned char buffer[kPiece];
    while (count > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(count, kPiece));
        if (source.Read(buffer, want) != want) throw CError(source.GetName(), "Not enough data");
        Write(buffer, want);
        count -= static_cast<std::int64_t>(want);
    }
}
