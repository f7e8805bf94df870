// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/Error.h"

#include <cstring>
#include <new>

namespace {
constexpr const char* kOutOfMemory = "Out of memory";
constexpr const char* kSeparator = " : ";
constexpr std::size_t kNoReason = static_cast<std::size_t>(-1);

std::optional<std::string_view> Given(const char* p) {
    return p ? std::optional<std::string_view>(p) : std::nullopt;
}
}  // namespace

struct CError::SData {
    std::string message;
    std::vector<SPart> parts;
    std::size_t reason = kNoReason;  // index into parts
    int errnum = 0;
};

CError::CError(const char* p1, const char* p2, const char* p3) {
    Compose({{EPart::Text, Given(p1)}, {EPart::Text, Given(p2)}, {EPart::Text, Given(p3)}});
}
CError::CError(const std::string& p1) {
    Compose({{EPart::Text, p1}});
}
CError::CError(const std::string& p1, const std::string& p2) {
    Compose({{EPart::Text, p1}, {EPart::Text, p2}});
}
CError::CError(const std::string& p1, const std::string& p2, const std::string& p3) {
    Compose({{EPart::Text, p1}, {EPart::Text, p2}, {EPart::Text, p3}});
}

CError CError::File(const std::string& path, const std::string& reason, int errnum) {
    CError error;
    error.Compose({{EPart::File, path}, {EPart::Text, reason}}, errnum);
    return error;
}

CError CError::System(const std::string& path, int errnum) {
    return File(path, std::strerror(errnum), errnum);
}

CError CError::AboutFile(const std::string& path, const CError& inner) {
    CError error;
    error.Compose({{EPart::File, path}, {EPart::Text, {}, &inner}});
    error.severity_ = inner.severity_;
    return error;
}

CError CError::Wrap(const char* where, const CError& inner, const char* detail) {
    CError error;
    error.Compose({{EPart::Context, Given(where)}, {EPart::Text, {}, &inner}, {EPart::Text, Given(detail)}});
    error.severity_ = inner.severity_;
    return error;
}

// A missing part is left out, and so is an empty one before any text: the
// message never starts with a separator. An inner error's parts stand in
// its place; one that holds no text stands as "Out of memory".
void CError::Compose(std::initializer_list<SInput> inputs, int errnum) noexcept {
    try {
        auto data = std::make_shared<SData>();
        data->errnum = errnum;
        std::size_t size = 0;
        for (const SInput& input : inputs) {
            if (input.inner)
                size += std::strlen(input.inner->GetMessage()) + 4;
            else if (input.text)
                size += input.text->size() + 4;
        }
        data->message.reserve(size);
        std::size_t lastText = kNoReason;
        std::optional<std::size_t> innerReason;
        const auto add = [&](EPart kind, std::string_view text) {
            if (text.empty() && data->parts.empty()) return;
            if (!data->parts.empty()) data->message += kSeparator;
            data->message += text;
            if (kind == EPart::Text) lastText = data->parts.size();
            data->parts.push_back({kind, std::string(text)});
        };
        for (const SInput& input : inputs) {
            if (!input.inner) {
                if (input.text) add(input.kind, *input.text);
                continue;
            }
            const std::size_t first = data->parts.size();
            const std::shared_ptr<const SData>& inner = input.inner->data_;
            if (!inner) {
                add(EPart::Text, kOutOfMemory);
                innerReason = lastText;
            } else if (inner->parts.empty()) {
                add(EPart::Text, "");
                innerReason = kNoReason;
            } else {
                // The inner message never starts with an empty part: its
                // parts come in whole.
                for (const SPart& part : inner->parts) add(part.kind, part.text);
                innerReason = inner->reason == kNoReason ? kNoReason : first + inner->reason;
                data->errnum = inner->errnum;
            }
        }
        data->reason = innerReason ? *innerReason : lastText;
        data_ = std::move(data);
    } catch (const std::bad_alloc&) {
        data_.reset();
    }
}

CError CError::Renamed(std::string_view from, std::string_view to) const {
    if (!data_ || from.empty()) return *this;
    auto data = std::make_shared<SData>(*data_);
    data->message.clear();
    for (SPart& part : data->parts) {
        for (std::size_t at = part.text.find(from); at != std::string::npos;
             at = part.text.find(from, at + to.size()))
            part.text.replace(at, from.size(), to);
        data->message += (data->message.empty() ? "" : kSeparator) + part.text;
    }
    CError error(*this);
    error.data_ = std::move(data);
    return error;
}

const char* CError::GetMessage() const noexcept {
    return data_ ? data_->message.c_str() : kOutOfMemory;
}

const std::vector<CError::SPart>& CError::GetParts() const noexcept {
    static const std::vector<SPart> none;
    return data_ ? data_->parts : none;
}

std::optional<std::string> CError::GetFile() const {
    const std::vector<SPart>& parts = GetParts();
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (part->kind == EPart::File) return part->text;
    return std::nullopt;
}

std::string CError::GetReason() const {
    if (!data_) return kOutOfMemory;
    return data_->reason == kNoReason ? std::string() : data_->parts[data_->reason].text;
}

int CError::GetErrno() const noexcept {
    return data_ ? data_->errnum : 0;
}

std::vector<std::string> CError::GetContext() const {
    std::vector<std::string> names;
    for (const SPart& part : GetParts())
        if (part.kind == EPart::Context) names.push_back(part.text);
    return names;
}
