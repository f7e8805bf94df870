// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Seed writer of the UMOD fuzz target: seeds_umod DIR writes a few small
// well-formed packages into DIR (no files, one file, files in folders with
// "\" and "/" separators and a name longer than one length byte holds).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string Index(std::uint32_t v) {
    std::string s(1, static_cast<char>((v & 0x3F) | (v > 0x3F ? 0x40 : 0)));
    for (v >>= 6; v; v >>= 7) s += static_cast<char>((v & 0x7F) | (v > 0x7F ? 0x80 : 0));
    return s;
}

// The installer's CRC-32: polynomial 0x04C11DB7, most significant bit first.
std::uint32_t Crc(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= static_cast<std::uint32_t>(b) << 24;
        for (int i = 0; i < 8; ++i) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
    }
    return ~c;
}

std::string Package(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string data, dir = Index(static_cast<std::uint32_t>(files.size()));
    for (const auto& [name, bytes] : files) {
        dir += Index(static_cast<std::uint32_t>(name.size() + 1)) + name + std::string(1, '\0') +
               Le32(static_cast<std::uint32_t>(data.size())) + Le32(static_cast<std::uint32_t>(bytes.size())) +
               Le32(name.rfind("System", 0) == 0 ? 3 : 0);
        data += bytes;
    }
    const std::string body = data + dir;
    return body + Le32(0x9FE3C5A3u) + Le32(static_cast<std::uint32_t>(data.size())) +
           Le32(static_cast<std::uint32_t>(body.size() + 20)) + Le32(1) + Le32(Crc(body));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_umod DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"empty.umod", Package({})},
        {"one.umod", Package({{"System\\Manifest.ini", "[Setup]\r\nProduct=Seed\r\n"}})},
        {"several.umod", Package({{"System/Manifest.ini", "[Setup]\r\n"},
                                  {"Maps/DM-Seed.unr", std::string(300, 'm')},
                                  {"Help/" + std::string(80, 'n') + ".txt", "read me"},
                                  {"Empty.txt", ""}})},
    };
    for (const auto& [name, bytes] : seeds) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) return 1;
    }
    return 0;
}
