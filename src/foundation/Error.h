// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CError: the one error type that all of Modcrate's own code throws.
//
// A message is composed once from up to three parts joined by " : ".
// An operation that adds context catches a CError and throws a new one
// whose first part is its own "Class::Method" name and whose second part
// is the caught error's message.
//
// Besides that text the error keeps what it was made of, so that nothing
// has to split the message again (a file may be called "a : b.unr"):
//
//  - its parts, in the order of the message: joined by " : " they give
//    GetMessage() exactly. A part is plain text, the name of a file the
//    error is about (File, System, AboutFile), or a "Class::Method" name
//    added by Wrap. A wrapped error's parts are kept whole after the name.
//  - the file: the innermost part marked as a file, when there is one.
//    Errors made with the plain constructors mark none; those who show
//    them then fall back on reading the message.
//  - the reason: the innermost error's last part of text ("Not an Unreal
//    package"), with the errno it came from when it is a system's error.
//  - the context: the names Wrap added, outermost first.
//  - the severity: a Failure unless made a Warning; Wrap and AboutFile
//    keep the inner error's.
//
// Copies share the composed text, which never changes; copying does not
// allocate. An error that could not be composed for want of memory reads
// "Out of memory" and has no parts.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CError {
public:
    enum class ESeverity { Failure, Warning };
    enum class EPart {
        Text,     // given to a plain constructor, or a detail
        File,     // the path (or name) of what the error is about
        Context,  // a "Class::Method" name added by Wrap
    };
    struct SPart {
        EPart kind = EPart::Text;
        std::string text;
    };

    // A part given as nullptr / std::nullopt is "missing"; an empty text is
    // "given but empty". Both never produce a leading separator.
    explicit CError(const char* p1, const char* p2 = nullptr, const char* p3 = nullptr);
    CError(const std::string& p1);
    CError(const std::string& p1, const std::string& p2);
    CError(const std::string& p1, const std::string& p2, const std::string& p3);

    CError(const CError& other) noexcept = default;
    CError& operator=(const CError& other) noexcept = default;
    CError(CError&&) noexcept = default;
    CError& operator=(CError&&) noexcept = default;
    ~CError() = default;

    // "path : reason", the path marked as the file; errnum (0 for none) is
    // the system's error the reason stands for.
    static CError File(const std::string& path, const std::string& reason, int errnum = 0);
    // "path : strerror(errnum)": a system call on the file failed.
    static CError System(const std::string& path, int errnum);
    // "path : inner message": the inner error concerns the file; its
    // structure follows the file.
    static CError AboutFile(const std::string& path, const CError& inner);
    // Wraps a caught error: "Where : inner message [: detail]".
    static CError Wrap(const char* where, const CError& inner, const char* detail = nullptr);

    // The same error with every `from` in its parts put as `to` (a
    // temporary copy's path given the name the user knows).
    CError Renamed(std::string_view from, std::string_view to) const;

    // The message, or "Out of memory" when the error holds no text.
    const char* GetMessage() const noexcept;

    // The parts of the message (none when it could not be composed).
    const std::vector<SPart>& GetParts() const noexcept;
    // The innermost part marked as a file, if any.
    std::optional<std::string> GetFile() const;
    // The innermost reason: "Out of memory" when the error holds no text,
    // empty when it was made of no parts.
    std::string GetReason() const;
    // The errno of the reason, 0 when it is none of the system's.
    int GetErrno() const noexcept;
    // The names added by Wrap, outermost first.
    std::vector<std::string> GetContext() const;

    ESeverity GetSeverity() const noexcept { return severity_; }
    bool IsWarning() const noexcept { return severity_ == ESeverity::Warning; }
    CError& SetSeverity(ESeverity severity) noexcept {
        severity_ = severity;
        return *this;
    }

private:
    struct SData;
    // A part as the composer takes it: a missing part has no text.
    struct SInput {
        EPart kind;
        std::optional<std::string_view> text;
        const CError* inner = nullptr;  // its parts take this one's place
    };

    CError() = default;
    void Compose(std::initializer_list<SInput> inputs, int errnum = 0) noexcept;

    std::shared_ptr<const SData> data_;
    ESeverity severity_ = ESeverity::Failure;
};
