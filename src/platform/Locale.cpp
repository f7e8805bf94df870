// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "platform/Locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace {

// Chooses a UTF-8 LC_CTYPE by trying the environment, then C.UTF-8, then C.utf8. The codeset is
// checked after the first two tries because setlocale also succeeds for other character sets.
bool IsUtf8Locale() {
    const char* codeset = ::nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

void UseUtf8FileNames() {
    if (std::setlocale(LC_CTYPE, "") && IsUtf8Locale()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") && IsUtf8Locale()) return;
    std::setlocale(LC_CTYPE, "C.utf8");
}
