// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The character set of file names. Names in archives made elsewhere (UTF-8
// in ZIP, 7z and pax headers) are converted to the one the C library's
// locale names; the programs work in UTF-8 whatever the environment says,
// and only the character classes follow it (numbers keep the C format).
#pragma once

// Sets LC_CTYPE from the environment, or to C.UTF-8 when that is no UTF-8
// locale. Once, first thing in main (and in tests that read such names).
void UseUtf8FileNames();
