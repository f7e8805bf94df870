// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliText.h"

#include <cstdio>
#include <vector>

#include "foundation/Error.h"

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
}

// The length of the valid UTF-8 sequence of two or more bytes at pos, or 0.
std::size_t Utf8Length(const std::string& text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                         : lead >= 0xE0                ? 3
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                                                       : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    // No overlong forms, surrogates or values past U+10FFFF.
    const unsigned char second = byte(pos + 1);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90))
        return 0;
    return length;
}

// The parts of an error message, split at " : ".
std::vector<std::string> Parts(const std::string& message) {
    std::vector<std::string> parts;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t next = message.find(" : ", pos);
        parts.push_back(message.substr(pos, next == std::string::npos ? std::string::npos : next - pos));
        if (next == std::string::npos) return parts;
        pos = next + 3;
    }
}

// "CUnFile::Setup", "CMcDoc::~CMcDoc": the name of a function of the core.
bool IsFunctionName(const std::string& part) {
    const std::size_t colons = part.find("::");
    if (colons == std::string::npos || colons == 0) return false;
    for (char c : part) {
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && c != ':' && c != '~') return false;
    }
    return true;
}

// The parts without the function names, from the innermost file on: a
// write error wrapped by the input being read names the file written.
std::vector<std::string> UserParts(const std::string& message) {
    std::vector<std::string> kept;
    for (std::string& part : Parts(message))
        if (!IsFunctionName(part)) kept.push_back(std::move(part));
    for (std::size_t i = kept.size() < 3 ? 0 : kept.size() - 1; i-- > 1;) {
        if (kept[i].rfind('/', 0) == 0) {
            kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    return kept;
}

}  // namespace

std::string CliPrintable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c < 0x20 || c == 0x7F) {
            AppendEscaped(out, c);
            ++pos;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++pos;
        } else if (const std::size_t length = Utf8Length(text, pos)) {
            const bool c1 = c == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0;
            for (std::size_t i = 0; i < length; ++i) {
                if (c1)
                    AppendEscaped(out, static_cast<unsigned char>(text[pos + i]));
                else
                    out += text[pos + i];
            }
            pos += length;
        } else {
            if (c < 0xA0)
                AppendEscaped(out, c);
            else
                out += static_cast<char>(c);
            ++pos;
        }
    }
    return out;
}

std::string CliPrintableText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\n\t", start);
        if (end == std::string::npos) end = text.size();
        std::size_t content = end;
        if (end < text.size() && text[end] == '\n' && end > start && text[end - 1] == '\r') --content;
        out += CliPrintable(text.substr(start, content - start));
        out.append(text, content, end < text.size() ? end + 1 - content : end - content);
        start = end + 1;
    }
    return out;
}

std::string CliUserMessage(const std::string& message) {
    const std::vector<std::string> parts = UserParts(message);
    if (parts.empty()) return message;
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ": ") + part;
    return text;
}

std::string CliInnermostReason(const std::string& message) {
    const std::vector<std::string> parts = UserParts(message);
    return parts.empty() ? message : parts.back();
}

namespace {
bool verboseErrors = false;
}  // namespace

void CliSetVerbose(bool verbose) {
    verboseErrors = verbose;
}

std::string CliErrorText(const std::string& message) {
    return CliPrintable(verboseErrors ? message : CliUserMessage(message));
}

bool CliMessageNamesSubject(const std::string& message) {
    return UserParts(message).size() > 1;
}

void CliAboutFile(const std::string& file, const std::function<void()>& action) {
    try {
        action();
    } catch (const CError& e) {
        if (CliMessageNamesSubject(e.GetMessage())) throw;
        throw CError(file, e.GetMessage());
    }
}

std::string CliLatin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
