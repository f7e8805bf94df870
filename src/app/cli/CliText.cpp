// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "CliText.h"

#include <cstdio>
#include <exception>
#include <new>
#include <vector>

#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "foundation/UserMessage.h"
#include "packaging/ReleaseJob.h"

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
    char text[8];
    std::snprintf(text, sizeof text, "\\x%02X", byte);
    out += text;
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
    return UserMessage(message);
}

std::string CliUserMessage(const CError& error) {
    return UserMessage(error);
}

std::string CliInnermostReason(const std::string& message) {
    return UserReason(message);
}

std::string CliInnermostReason(const CError& error) {
    return UserReason(error);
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

std::string CliErrorText(const CError& error) {
    return CliPrintable(verboseErrors ? error.GetMessage() : CliUserMessage(error));
}

int CliReportError(std::ostream& err, const std::string& prefix, const CError& error) {
    err << prefix << (error.IsWarning() ? "warning: " : "") << CliErrorText(error) << "\n";
    return error.IsWarning() ? 0 : 1;
}

bool CliMessageNamesSubject(const std::string& message) {
    return UserMessageParts(message).size() > 1;
}

bool CliMessageNamesSubject(const CError& error) {
    return UserMessageParts(error).size() > 1;
}

void CliAboutFile(const std::string& file, const std::function<void()>& action) {
    try {
        action();
    } catch (const CError& e) {
        if (CliMessageNamesSubject(e)) throw;
        throw CError::AboutFile(file, e);
    } catch (const std::bad_alloc&) {
        throw CError::File(file, "Out of memory");
    } catch (const std::exception& e) {
        throw CError::File(file, e.what());
    }
}

CError CliFileExists(const std::string& path, const std::string& note) {
    return CError::File(path, FileExistsReason(note) + " (use --force to replace it)");
}
