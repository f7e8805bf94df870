// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "project/McMemo.h"

namespace {

std::string ReplaceAll(std::string_view text, std::string_view from, char to) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i, from.size()) == from) {
            out.push_back(to);
            i += from.size();
        } else {
            out.push_back(text[i++]);
        }
    }
    return out;
}

}  // namespace

std::string CMcMemo::Normalise(std::string_view text) {
    // Three passes in this order: "\r\n" then "\n\r" become "\n", then
    // every "\r" left does ("\r\n\r" thus gives one line end).
    std::string out = ReplaceAll(text, "\r\n", '\n');
    out = ReplaceAll(out, "\n\r", '\n');
    for (char& c : out)
        if (c == '\r') c = '\n';
    return out;
}

void CMcMemo::Set(std::string_view text) { text_ = Normalise(text); }
