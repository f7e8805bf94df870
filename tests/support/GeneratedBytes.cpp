// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "GeneratedBytes.h"

#include <random>

namespace testsupport {

std::string TextBytes(std::size_t size, unsigned seed) {
    static const char* kWords[] = {"Actor ", "Pawn ", "defaultproperties\r\n", "bHidden=True ", "Mesh ",
                                   "function ", "{\r\n", "}\r\n", "Texture'Engine.Default' ", "0.5 "};
    std::mt19937 rng(seed);
    std::string s;
    while (s.size() < size) s += kWords[rng() % 10];
    s.resize(size);
    return s;
}

std::string NoiseBytes(std::size_t size, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

}  // namespace testsupport
