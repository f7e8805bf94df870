// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/UserMessage.h"

namespace {

// A part of what the user is shown; marked when the error marked it as its
// file, which is never split or taken for a function's name.
struct SToken {
    std::string text;
    bool file = false;
};

// The parts of an error message, split at " : ".
void Split(const std::string& message, std::vector<SToken>& tokens) {
    std::size_t pos = 0;
    for (;;) {
        const std::size_t next = message.find(" : ", pos);
        tokens.push_back({message.substr(pos, next == std::string::npos ? std::string::npos : next - pos)});
        if (next == std::string::npos) return;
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

// The tokens without the function names, from the innermost file on: the
// last marked file, or a later absolute path that is neither the first
// part nor the reason.
std::vector<std::string> Kept(std::vector<SToken> tokens) {
    std::vector<SToken> kept;
    for (SToken& token : tokens)
        if (token.file || !IsFunctionName(token.text)) kept.push_back(std::move(token));
    for (std::size_t i = kept.size(); i-- > 1;) {
        const bool path = kept.size() >= 3 && i + 1 < kept.size() && kept[i].text.rfind('/', 0) == 0;
        if (kept[i].file || path) {
            kept.erase(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    std::vector<std::string> texts;
    texts.reserve(kept.size());
    for (SToken& token : kept) texts.push_back(std::move(token.text));
    return texts;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ": ") + part;
    return text;
}

}  // namespace

std::vector<std::string> UserMessageParts(const std::string& message) {
    std::vector<SToken> tokens;
    Split(message, tokens);
    return Kept(std::move(tokens));
}

std::string UserMessage(const std::string& message) {
    const std::vector<std::string> parts = UserMessageParts(message);
    return parts.empty() ? message : Joined(parts);
}

std::vector<std::string> UserMessageParts(const CError& error) {
    if (error.GetParts().empty()) return UserMessageParts(std::string(error.GetMessage()));
    std::vector<SToken> tokens;
    for (const CError::SPart& part : error.GetParts()) {
        if (part.kind == CError::EPart::File)
            tokens.push_back({part.text, true});
        else if (part.kind == CError::EPart::Text)
            Split(part.text, tokens);
    }
    return Kept(std::move(tokens));
}

std::string UserMessage(const CError& error) {
    const std::vector<std::string> parts = UserMessageParts(error);
    return parts.empty() ? error.GetMessage() : Joined(parts);
}

std::string UserReason(const CError& error) {
    if (!error.GetFile()) return UserReason(std::string(error.GetMessage()));
    return error.GetReason();
}

std::string UserReason(const std::string& message) {
    const std::vector<std::string> parts = UserMessageParts(message);
    return parts.empty() ? message : parts.back();
}
