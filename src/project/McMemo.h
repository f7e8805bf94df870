// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CMcMemo: a multi-line text of the project. Line ends are kept as LF:
// CR LF, LF CR and a lone CR all become LF when the text is set.
#pragma once

#include <string>
#include <string_view>

class CMcMemo {
public:
    CMcMemo() = default;
    explicit CMcMemo(std::string_view text) { Set(text); }

    const std::string& Get() const { return text_; }
    void Set(std::string_view text);
    bool IsEmpty() const { return text_.empty(); }

    bool operator==(const CMcMemo& other) const { return text_ == other.text_; }
    bool operator==(std::string_view text) const { return text_ == text; }

    // The normalised form of a text (line ends to LF).
    static std::string Normalise(std::string_view text);

private:
    std::string text_;
};
