// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The JSON documents of docs/json.md, for tests that check that a command
// prints the keys its documentation promises.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace testsupport {

// The example document of a command: the ```json block that follows the
// line "<!-- example: COMMAND -->" in docs/json.md.
nlohmann::json DocumentedJson(const std::string& command);

// Expects actual to have the example's keys, no more and no fewer, in every
// object, down through arrays (their first elements) and nested objects. A
// null on either side stands for any value; its key must still be there.
void ExpectDocumentedKeys(const std::string& command, const nlohmann::json& actual);

// Expects the keys of the printed text to come in the example's order, in
// every object, down through arrays (their first elements) and nested
// objects. Reads the raw text: a parsed document has lost its order.
void ExpectDocumentedKeyOrder(const std::string& command, const std::string& printed);

}  // namespace testsupport
