// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "foundation/Error.h"

#include <cstring>
#include <new>

namespace {
constexpr const char* kOutOfMemory = "Out of memory";
constexpr const char* kSeparator = " : ";
}  // namespace

CError::CError(const char* p1, const char* p2, const char* p3) { Compose(p1, p2, p3); }
CError::CError(const std::string& p1) { Compose(p1.c_str(), nullptr, nullptr); }
CError::CError(const std::string& p1, const std::string& p2) { Compose(p1.c_str(), p2.c_str(), nullptr); }
CError::CError(const std::string& p1, const std::string& p2, const std::string& p3) {
    Compose(p1.c_str(), p2.c_str(), p3.c_str());
}

CError::CError(const CError& other) {
    try {
        message_ = std::string(other.GetMessage());
    } catch (const std::bad_alloc&) {
        message_.reset();
    }
}

CError& CError::operator=(const CError& other) {
    if (this != &other) {
        CError copy(other);
        message_ = std::move(copy.message_);
    }
    return *this;
}

void CError::Compose(const char* p1, const char* p2, const char* p3) noexcept {
    try {
        std::string text;
        std::size_t size = 0;
        for (const char* p : {p1, p2, p3})
            if (p) size += std::strlen(p) + 4;
        text.reserve(size);
        if (p1) text += p1;
        for (const char* p : {p2, p3}) {
            if (!p) continue;
            if (!text.empty()) text += kSeparator;
            text += p;
        }
        message_ = std::move(text);
    } catch (const std::bad_alloc&) {
        message_.reset();
    }
}

const char* CError::GetMessage() const noexcept { return message_ ? message_->c_str() : kOutOfMemory; }

CError CError::Wrap(const char* where, const CError& inner, const char* detail) {
    return CError(where, inner.GetMessage(), detail);
}
