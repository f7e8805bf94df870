// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "DocumentedJson.h"

#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

namespace testsupport {

namespace {

void ExpectSameKeys(const nlohmann::json& documented, const nlohmann::json& actual,
                    const std::string& where) {
    if (documented.is_null() || actual.is_null()) return;
    if (documented.is_object()) {
        ASSERT_TRUE(actual.is_object()) << where << ": " << actual.dump();
        for (const auto& [key, value] : documented.items()) {
            EXPECT_TRUE(actual.contains(key)) << where << " lacks the documented key \"" << key << "\"";
            if (actual.contains(key)) ExpectSameKeys(value, actual[key], where + "." + key);
        }
        for (const auto& [key, value] : actual.items())
            EXPECT_TRUE(documented.contains(key)) << where << " has the undocumented key \"" << key << "\"";
    } else if (documented.is_array()) {
        ASSERT_TRUE(actual.is_array()) << where << ": " << actual.dump();
        if (!documented.empty() && !actual.empty()) ExpectSameKeys(documented[0], actual[0], where + "[0]");
    }
}

using Ordered = nlohmann::ordered_json;

void ExpectSameOrder(const Ordered& documented, const Ordered& actual, const std::string& where) {
    if (documented.is_object() && actual.is_object()) {
        std::vector<std::string> want, got;
        for (const auto& [key, value] : documented.items())
            if (actual.contains(key)) want.push_back(key);
        for (const auto& [key, value] : actual.items())
            if (documented.contains(key)) got.push_back(key);
        EXPECT_EQ(got, want) << where << ": keys not in the documented order";
        for (const std::string& key : want) ExpectSameOrder(documented[key], actual[key], where + "." + key);
    } else if (documented.is_array() && actual.is_array() && !documented.empty() && !actual.empty()) {
        ExpectSameOrder(documented[0], actual[0], where + "[0]");
    }
}

std::string DocumentedText(const std::string& command) {
    const std::string doc = ReadFile(SourceDir() / "docs" / "json.md");
    const std::size_t marker = doc.find("<!-- example: " + command + " -->");
    if (marker == std::string::npos) throw std::runtime_error("docs/json.md has no example of " + command);
    const std::size_t start = doc.find("```json\n", marker);
    const std::size_t end = doc.find("\n```", start + 8);
    if (start == std::string::npos || end == std::string::npos)
        throw std::runtime_error("docs/json.md: the example of " + command + " is no ```json block");
    return doc.substr(start + 8, end - start - 8);
}

}  // namespace

void ExpectDocumentedKeyOrder(const std::string& command, const std::string& printed) {
    ExpectSameOrder(Ordered::parse(DocumentedText(command)), Ordered::parse(printed), command);
}

nlohmann::json DocumentedJson(const std::string& command) {
    return nlohmann::json::parse(DocumentedText(command));
}

void ExpectDocumentedKeys(const std::string& command, const nlohmann::json& actual) {
    const nlohmann::json documented = DocumentedJson(command);
    // Every document says which schema it follows.
    EXPECT_EQ(actual.value("schemaVersion", 0), documented["schemaVersion"].get<int>()) << command;
    ExpectSameKeys(documented, actual, command);
}

}  // namespace testsupport
