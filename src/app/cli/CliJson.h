// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The --json documents: objects keep their keys in the order they are
// made, which is the order docs/json.md shows; an absent text is null; one
// printer for all.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <ostream>
#include <string>

using CliJson = nlohmann::ordered_json;

inline CliJson JsonTextOrNull(const std::string& text) {
    return text.empty() ? CliJson(nullptr) : CliJson(text);
}

inline CliJson JsonTextOrNull(const std::optional<std::string>& text) {
    return text ? CliJson(*text) : CliJson(nullptr);
}

// Prints a whole document, indented by two; a text that is no valid UTF-8
// has its bad bytes replaced.
inline void CliPrintJson(std::ostream& out, const CliJson& document) {
    out << document.dump(2, ' ', false, CliJson::error_handler_t::replace) << "\n";
}
