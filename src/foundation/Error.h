// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CError: the one error type that all of Modcrate's own code throws.
//
// A message is composed once from up to three parts joined by " : ".
// An operation that adds context catches a CError and throws a new one
// whose first part is its own "Class::Method" name and whose second part
// is the caught error's message.
#pragma once

#include <optional>
#include <string>
#include <string_view>

class CError {
public:
    // A part given as nullptr / std::nullopt is "missing"; an empty text is
    // "given but empty". Both never produce a leading separator.
    explicit CError(const char* p1, const char* p2 = nullptr, const char* p3 = nullptr);
    CError(const std::string& p1);
    CError(const std::string& p1, const std::string& p2);
    CError(const std::string& p1, const std::string& p2, const std::string& p3);

    CError(const CError& other);
    CError& operator=(const CError& other);
    CError(CError&&) noexcept = default;
    CError& operator=(CError&&) noexcept = default;
    ~CError() = default;

    // The message, or "Out of memory" when the error holds no text.
    const char* GetMessage() const noexcept;

    // Wraps a caught error: "Where : inner message [: detail]".
    static CError Wrap(const char* where, const CError& inner, const char* detail = nullptr);

private:
    void Compose(const char* p1, const char* p2, const char* p3) noexcept;
    std::optional<std::string> message_;
};
