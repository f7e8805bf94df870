// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "platform/PathParts.h"

// Cuts after the last '/' and then at the last dot behind it, so dots in folder names don't count;
// ".profile" gives an empty base and the extension ".profile".
CPathParts::CPathParts(std::string_view path) {
    std::size_t slash = path.rfind('/');
    std::string_view name = path;
    if (slash != std::string_view::npos) {
        dir_.assign(path.substr(0, slash + 1));
        name = path.substr(slash + 1);
    }
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        base_.assign(name);
    } else {
        base_.assign(name.substr(0, dot));
        ext_.assign(name.substr(dot));
    }
}
