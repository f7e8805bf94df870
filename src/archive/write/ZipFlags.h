// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CZipFlags: the compression level of a ZIP entry (0..9, 6 by default) and
// the option value its header bit flag is derived from.
#pragma once

class CZipFlags {
public:
    CZipFlags() = default;
    explicit CZipFlags(int level) { SetLevel(level); }

    // Clamps to 0..9.
    void SetLevel(int level) { level_ = level < 0 ? 0 : level > 9 ? 9 : level; }
    int GetLevel() const { return level_; }

    // Option value written as bits 1 and 2 of the bit flag:
    // 3 super fast (0, 1), 2 fast (2, 3), 0 normal (4..7), 1 maximum (8, 9).
    int GetOption() const {
        if (level_ <= 1) return 3;
        if (level_ <= 3) return 2;
        if (level_ <= 7) return 0;
        return 1;
    }

private:
    int level_ = 6;
};
