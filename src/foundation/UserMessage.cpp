// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/UserMessage.h"

namespace {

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

}  // namespace

std::vector<std::string> UserMessageParts(const std::string& message) {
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

namespace {

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) text += (text.empty() ? "" : ": ") + part;
    return text;
}

}  // namespace

std::string UserMessage(const std::string& message) {
    const std::vector<std::string> parts = UserMessageParts(message);
    return parts.empty() ? message : Joined(parts);
}

std::vector<std::string> UserMessageParts(const CError& error) {
    const std::vector<CError::SPart>& parts = error.GetParts();
    auto file = parts.end();
    for (auto part = parts.begin(); part != parts.end(); ++part)
        if (part->kind == CError::EPart::File) file = part;
    if (file == parts.end()) return UserMessageParts(std::string(error.GetMessage()));
    std::vector<std::string> kept{file->text};
    for (auto part = file + 1; part != parts.end(); ++part) {
        if (part->kind == CError::EPart::Context) continue;
        if (part->kind == CError::EPart::Text && IsFunctionName(part->text)) continue;
        kept.push_back(part->text);
    }
    return kept;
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
