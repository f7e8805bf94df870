// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Seed writer of the extraction fuzz target: seeds_extract DIR writes small
// archives into DIR: a ZIP of stored entries (a file in a folder, a folder,
// a name climbing out), a TAR, and the same TAR in gzip.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Builds each archive as a byte string in memory, without an archive library, so headers hold just
// what the builders put there. Le lays integers out low byte first for Zip and Gzip, which both
// store a Crc32 of the plain bytes; Tar writes its numbers as octal text instead. main passes one
// Tar result on to Gzip, then writes the strings to files in a folder that must already exist.
std::string Le(std::uint32_t v, int bytes) {
    std::string s(static_cast<std::size_t>(bytes), '\0');
    for (int i = 0; i < bytes; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// CRC-32 in its reflected form, low bit first, as ZIP and gzip both use it; the all-ones start and
// the final inversion are part of the checksum.
std::uint32_t Crc32(const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int i = 0; i < 8; ++i) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    }
    return ~c;
}

std::string Zip(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out, central;
    for (const auto& [name, data] : files) {
        // The run of fields that the local and central headers share. Method 0 means stored, so
        // packed and plain size are both data.size().
        const std::string common = Le(10, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) + Le(Crc32(data), 4) +
                                   Le(static_cast<std::uint32_t>(data.size()), 4) +
                                   Le(static_cast<std::uint32_t>(data.size()), 4) +
                                   Le(static_cast<std::uint32_t>(name.size()), 2) + Le(0, 2);
        // Has to run before out grows: out.size() is still the offset of this entry's local
        // header.
        central += Le(0x02014b50, 4) + Le(20, 2) + common + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(0, 4) +
                   Le(static_cast<std::uint32_t>(out.size()), 4) + name;
        out += Le(0x04034b50, 4) + common + name + data;
    }
    const auto count = static_cast<std::uint32_t>(files.size());
    return out + central + Le(0x06054b50, 4) + Le(0, 2) + Le(0, 2) + Le(count, 2) + Le(count, 2) +
           Le(static_cast<std::uint32_t>(central.size()), 4) + Le(static_cast<std::uint32_t>(out.size()), 4) +
           Le(0, 2);
}

std::string Tar(const std::vector<std::pair<std::string, std::string>>& files) {
    std::string out;
    for (const auto& [name, data] : files) {
        std::string header(512, '\0');
        // A name must fit the 100 bytes before the mode field, which is written over whatever runs
        // past them.
        header.replace(0, name.size(), name);
        header.replace(100, 7, "0000644");
        char size[12];
        std::snprintf(size, sizeof size, "%011o", static_cast<unsigned>(data.size()));
        header.replace(124, 11, size);
        header.replace(136, 11, "00000000000");
        header[156] = '0';
        header.replace(257, 6, std::string("ustar\0", 6));
        header.replace(263, 2, "00");
        // The checksum counts its own field as eight spaces, so these go in before the sum and the
        // digits replace them afterwards.
        header.replace(148, 8, "        ");
        unsigned sum = 0;
        for (unsigned char c : header) sum += c;
        char check[8];
        std::snprintf(check, sizeof check, "%06o", sum);
        header.replace(148, 7, std::string(check, 6) + '\0');
        // Pads data to whole 512-byte blocks: 4 bytes gain 508, while the outer remainder keeps
        // 512 bytes from gaining another block.
        out += header + data + std::string((512 - data.size() % 512) % 512, '\0');
    }
    return out + std::string(1024, '\0');
}

// A gzip member holding the bytes in stored deflate blocks.
std::string Gzip(const std::string& bytes) {
    std::string out = std::string("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    // The test for at == 0 lets empty input still produce one final block of length 0.
    for (std::size_t at = 0; at < bytes.size() || at == 0;) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, 65535);
        const bool last = at + n >= bytes.size();
        out += static_cast<char>(last ? 1 : 0);
        out += Le(static_cast<std::uint32_t>(n), 2) + Le(static_cast<std::uint32_t>(~n & 0xFFFF), 2);
        out += bytes.substr(at, n);
        at += n;
        if (last) break;
    }
    return out + Le(Crc32(bytes), 4) + Le(static_cast<std::uint32_t>(bytes.size()), 4);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_extract DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    const std::vector<std::pair<std::string, std::string>> files = {
        {"Maps/DM-Seed.unr", "map"}, {"Help/", ""}, {"Help/Readme.txt", "read me"}, {"../out.txt", "x"}};
    const std::string tar = Tar({{"System/Seed.u", "code"}, {"Help/Seed.txt", "text"}});
    const std::vector<std::pair<const char*, std::string>> seeds = {
        {"seed.zip", Zip(files)}, {"seed.tar", tar}, {"seed.tar.gz", Gzip(tar)}};
    for (const auto& [name, bytes] : seeds) {
        std::FILE* f = std::fopen((dir / name).c_str(), "wb");
        if (!f) return 1;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return 0;
}
