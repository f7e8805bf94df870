// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Values of the --json documents: an absent text is null.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

inline nlohmann::json JsonTextOrNull(const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

inline nlohmann::json JsonTextOrNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}
