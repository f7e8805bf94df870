// Small helpers of the package reader tests.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "foundation/Error.h"
#include "unreal/UnFile.h"

namespace readertest {

inline std::span<const byte_t> Span(const std::string& bytes) {
    return {reinterpret_cast<const byte_t*>(bytes.data()), bytes.size()};
}

// A package read from memory under the name "pkg".
inline std::unique_ptr<CUnFile> Open(const std::string& bytes) {
    return std::make_unique<CUnFile>("pkg", Span(bytes));
}

// The message of the CError that body throws, or "(no error)".
template <class F>
std::string ErrorOf(F&& body) {
    try {
        body();
    } catch (const CError& e) {
        return e.GetMessage();
    }
    return "(no error)";
}

}  // namespace readertest
