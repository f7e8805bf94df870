// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The settings of a project as modcrate-cli set and get name them: the
// project file's section and key ("ZipSettings.PathMode"), with the kind of
// value each takes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CMcDoc;

enum class ECliSettingKind {
    kText,    // one line
    kLines,   // a multi-line text
    kFlag,    // true or false
    kChoice,  // 0 to the number of captions - 1
    kNumber,  // a number from 0
};

struct SCliSetting {
    const char* key;
    ECliSettingKind kind;
    std::vector<const char*> captions;  // of a choice, by value
    // The value as the project file writes it ("true", "2", the text).
    std::function<std::string(const CMcDoc&)> get;
    // Stores a value that Parse accepted.
    std::function<void(CMcDoc&, const std::string&)> set;
};

// Every setting, in the order of the project file.
const std::vector<SCliSetting>& CliSettings();

// The setting of that key (ignoring case), or null.
const SCliSetting* CliFindSetting(const std::string& key);

// The value in the form set stores, or nothing with why in *problem: a
// number for a choice given by its caption, "true"/"false" for a flag
// (also yes/no, 1/0), a text trimmed as the project file reads it.
std::optional<std::string> CliParseSetting(const SCliSetting& setting, const std::string& value,
                                           std::string* problem);

// The list of keys with the values they take, for the help and errors.
std::string CliSettingsList();
