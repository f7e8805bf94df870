// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CMcString: a one-line text of the project with a check mark.
// An empty text and "no text" are the same; equality compares the text only.
#pragma once

#include "project/McList.h"

#include <string>
#include <string_view>
#include <vector>

class CMcString : public IMcList {
public:
    CMcString() = default;
    explicit CMcString(std::string_view text, bool select = false) : text_(text), select_(select) {}

    const std::string& Get() const { return text_; }
    void Set(std::string_view text) { text_.assign(text); }
    bool IsEmpty() const { return text_.empty(); }

    bool GetSelect() const override { return select_; }
    void SetSelect(bool select) override { select_ = select; }
    const std::string& GetName() const override { return text_; }

    // Case-sensitive comparison of the texts; the check mark is ignored.
    bool operator==(const CMcString& other) const { return text_ == other.text_; }
    bool operator==(std::string_view text) const { return text_ == text; }

private:
    std::string text_;
    bool select_ = false;
};

using CMcString_l = std::vector<CMcString>;
