// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Seed writer of the redirect-file fuzz target: seeds_uz DIR writes small
// .uz files of both signatures and a .uz2 file into DIR.
#include <cstdio>
#include <filesystem>
#include <string>

#include "archive/uz/UzFile.h"

namespace {

void Write(const std::filesystem::path& path, const UzBytes& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_uz DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "Class Mutator extends Info; aaaaaaaaaaaa " + std::to_string(i * i) + "\n";
    const UzBytes data(text.begin(), text.end());
    Write(dir / "1234.uz", UzEncode(data, "Seed.u", kUzSignatureUt));
    Write(dir / "5678.uz", UzEncode(data, "Seed\xE5\x9C\xB0.u", kUzSignatureMakers));
    Write(dir / "small-blocks.uz", UzEncode(data, "Seed.u", kUzSignatureUt, 100));
    Write(dir / "seed.uz2", Uz2Encode(data));
    return 0;
}
