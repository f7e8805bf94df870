// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The redirect files: round trips through every stage, the games' own bytes
// for the real samples, and hostile files refused with the file's name.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "TestSupport.h"
#include "archive/uz/UzFile.h"
#include "foundation/Error.h"
#include "foundation/Text.h"

namespace {

using testsupport::ReadFile;

UzBytes Bytes(const std::string& text) {
    return UzBytes(text.begin(), text.end());
}

UzBytes Random(std::size_t size, unsigned seed, int spread = 256) {
    std::mt19937 rng(seed);
    UzBytes out(size);
    for (auto& b : out) b = static_cast<unsigned char>(rng() % spread);
    return out;
}

UzBytes Repeat(unsigned char b, std::size_t length) {
    return UzBytes(length, b);
}

UzBytes Concat(std::initializer_list<UzBytes> parts) {
    UzBytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct SCase {
    const char* label;
    UzBytes data;
};

std::vector<SCase> Cases() {
    return {
        {"empty", {}},
        {"one byte", {0x41}},
        {"zero byte", {0x00}},
        {"run of 4", Repeat(7, 4)},
        {"run of 5", Repeat(7, 5)},
        {"run of 255", Repeat(0, 255)},
        {"run of 256", Repeat(0xFF, 256)},
        {"runs back to back",
         Concat({Repeat(1, 5), Repeat(2, 255), Repeat(2, 6), Repeat(1, 4), Repeat(0, 600)})},
        {"block of 0x40000", Random(kUzBlockSize, 1)},
        {"block of 0x40001", Random(kUzBlockSize + 1, 2)},
        {"two blocks and runs", Concat({Random(kUzBlockSize, 3, 4), Repeat(9, 70000), Random(1000, 4)})},
        {"random", Random(100000, 5)},
        {"text", Bytes("abracadabra abracadabra banana bandana ananas")},
        {"periodic", Concat({Bytes(std::string(3000, 'a')), Bytes("ab"), Bytes(std::string(2000, 'b'))})},
    };
}

TEST(UzStages, EveryStageRoundTrips) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(UzRleDecode(UzRleEncode(c.data), 1u << 30), c.data);
        EXPECT_EQ(UzBwtDecode(UzBwtEncode(c.data), 1u << 30), c.data);
        UzBytes mtf = c.data;
        UzMtfEncode(mtf);
        UzMtfDecode(mtf);
        EXPECT_EQ(mtf, c.data);
        EXPECT_EQ(UzHuffmanDecode(UzHuffmanEncode(c.data), 1u << 30), c.data);
    }
}

// The stages keep their place between pieces: a whole file given in pieces
// of every few sizes, a run's length byte or a block header cut anywhere,
// decodes as when given at once.
TEST(UzStages, InputInPiecesDecodesAsAWhole) {
    const UzBytes data = Concat({Random(kUzBlockSize + 5000, 7, 4), Repeat(3, 700), Random(3000, 8)});
    const UzBytes file = UzEncode(data, "Pieces.u", kUzSignatureMakers);
    for (std::size_t piece : {1u, 3u, 4096u, 65537u}) {
        SCOPED_TRACE(piece);
        std::size_t pos = 0;
        const UzSource source = [&](unsigned char* out, std::size_t size) {
            const std::size_t n = std::min({size, piece, file.size() - pos});
            std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(pos), n, out);
            pos += n;
            return n;
        };
        CUzCollectStage sink;
        const SUzContents header = UzDecodeStream(source, "Pieces.u.uz", 1u << 30, sink);
        EXPECT_EQ(header.name, "Pieces.u");
        EXPECT_EQ(sink.bytes, data);

        CUzCollectStage stages;
        CUzRleDecoder rle(1u << 30, stages);
        const UzBytes runs = UzRleEncode(data);
        for (std::size_t at = 0; at < runs.size(); at += piece)
            rle.Put(runs.data() + at, std::min(piece, runs.size() - at));
        rle.End();
        EXPECT_EQ(stages.bytes, data);
    }
}

TEST(UzStages, SmallBlocksAndOneSymbolStreams) {
    const UzBytes data = Random(5000, 6, 3);
    for (std::size_t block : {1u, 2u, 3u, 100u, 4999u, 5000u}) {
        SCOPED_TRACE(block);
        EXPECT_EQ(UzBwtDecode(UzBwtEncode(data, block), 1u << 30), data);
    }
    // A tree of one leaf: every code is empty.
    EXPECT_EQ(UzHuffmanDecode(UzHuffmanEncode(Repeat(0, 1000)), 1u << 30), Repeat(0, 1000));
}

TEST(UzStages, RleIsTheGamesRunCoding) {
    EXPECT_EQ(UzRleEncode(Repeat(3, 4)), Repeat(3, 4));
    EXPECT_EQ(UzRleEncode(Repeat(3, 5)), Concat({Repeat(3, 5), {5}}));
    EXPECT_EQ(UzRleEncode(Repeat(3, 256)), Concat({Repeat(3, 5), {255}, {3}}));
}

TEST(UzFile, RoundTripsEveryCaseWithBothSignaturesAndNames) {
    const std::string names[] = {
        "Map.unr",
        "Caf\xC3\xA9-\xC3\xBF.utx",      // Latin-1
        "\xE5\x9C\xB0\xE5\x9B\xB3.unr",  // above 0xFF: UTF-16
        "Emoji\xF0\x9F\x98\x80.u",       // outside the basic plane
        std::string(70, 'n') + ".umx",   // a compact index of two bytes
        "raw\xE9name.uax",               // not UTF-8: one byte per character
    };
    for (const auto& c : Cases()) {
        for (std::int32_t signature : {kUzSignatureUt, kUzSignatureMakers}) {
            for (const auto& name : names) {
                SCOPED_TRACE(std::string(c.label) + " " + std::to_string(signature) + " " + name);
                const UzBytes file = UzEncode(c.data, name, signature);
                const SUzContents back = UzDecode(file, "x.uz", 1u << 30);
                EXPECT_EQ(back.signature, signature);
                EXPECT_EQ(back.data, c.data);
                EXPECT_EQ(back.name, name == names[5] ? std::string("raw\xC3\xA9name.uax") : name);
            }
        }
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Uz2Decode(Uz2Encode(c.data), "x.uz2", 1u << 30), c.data);
    }
}

TEST(UzFile, NamesAreEngineStrings) {
    const UzBytes latin = UzEncode({}, "\xC3\xA9.u", kUzSignatureUt);
    EXPECT_EQ(UzBytes(latin.begin() + 4, latin.begin() + 9), (UzBytes{4, 0xE9, '.', 'u', 0}));
    const UzBytes wide = UzEncode({}, "\xE5\x9C\xB0.u", kUzSignatureUt);
    EXPECT_EQ(UzBytes(wide.begin() + 4, wide.begin() + 13),
              (UzBytes{0x84, 0x30, 0x57, '.', 0, 'u', 0, 0, 0}));
    const UzBytes longName = UzEncode({}, std::string(63, 'a'), kUzSignatureUt);
    EXPECT_EQ(UzBytes(longName.begin() + 4, longName.begin() + 6), (UzBytes{0x40, 0x01}));
}

struct SSample {
    const char* uz;
    const char* package;  // beside it, or nothing
    std::int32_t signature;
    const char* name;
    std::size_t size;
};

TEST(UzFile, ReencodingTheGamesFilesGivesTheirBytes) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const SSample samples[] = {
        {"redirect/UTCredits.unr.uz", nullptr, 5678, "UTCredits.unr", 50284},
        {"ut99/System/ZeroPingPlus103.u.uz", "ut99/System/ZeroPingPlus103.u", 1234, "ZeroPingPlus103.u",
         56048},
    };
    for (const auto& s : samples) {
        SCOPED_TRACE(s.uz);
        const UzBytes file = Bytes(ReadFile(corpus / s.uz));
        const SUzContents contents = UzDecode(file, s.uz, UzDecodeLimit(file.size()));
        EXPECT_EQ(contents.signature, s.signature);
        EXPECT_EQ(contents.name, s.name);
        EXPECT_EQ(contents.data.size(), s.size);
        if (s.package) {
            EXPECT_EQ(contents.data, Bytes(ReadFile(corpus / s.package)));
        }
        const UzBytes again = UzEncode(contents.data, contents.name, contents.signature);
        EXPECT_TRUE(again == file) << "re-encoded " << again.size() << " bytes, the game's " << file.size();
    }
}

TEST(UzFile, Uz2OfTheGameEqualsZlibLevel6) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const UzBytes original = Bytes(ReadFile(corpus / "redirect/sherlock.txt.orig"));
    const UzBytes game = Bytes(ReadFile(corpus / "redirect/sherlock.txt.uz2"));
    EXPECT_TRUE(Uz2Encode(original) == game);
    EXPECT_EQ(Uz2Decode(game, "sherlock.txt.uz2", UzDecodeLimit(game.size())), original);
    // Another zlib's stream decodes to the same package.
    const UzBytes other = Bytes(ReadFile(corpus / "redirect/KFMutators.u.uz2"));
    EXPECT_EQ(Uz2Decode(other, "KFMutators.u.uz2", UzDecodeLimit(other.size())),
              Bytes(ReadFile(corpus / "redirect/KFMutators.u.orig")));
}

// A .uz whose stream, before the last stages, is the given BWT-stage bytes.
UzBytes UzOfBwtStream(UzBytes bwt) {
    UzMtfEncode(bwt);
    const UzBytes body = UzHuffmanEncode(bwt);
    UzBytes file = {0xD2, 0x04, 0, 0, 2, 'a', 0};
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

UzBytes Header(std::int32_t signature, const UzBytes& name) {
    return Concat(
        {{static_cast<unsigned char>(signature), static_cast<unsigned char>(signature >> 8), 0, 0}, name});
}

UzBytes Le32(std::uint32_t v) {
    return {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

TEST(UzFile, HostileFilesAreRefusedNamingTheFile) {
    const UzBytes good = UzEncode(Random(3000, 7, 8), "Good.u", kUzSignatureUt);
    const UzBytes bwtGood = UzBwtEncode(UzRleEncode(Bytes("abcabcabc")));
    auto withBwtHeader = [&](std::uint32_t n, std::uint32_t first, std::uint32_t last) {
        UzBytes s = Concat({Le32(n), Le32(first), Le32(last)});
        s.insert(s.end(), bwtGood.begin() + 12, bwtGood.end());
        return UzOfBwtStream(s);
    };
    const struct {
        const char* label;
        UzBytes file;
        const char* reason;
    } cases[] = {
        {"empty", {}, "Unexpected end of file"},
        {"other signature", Header(4321, {2, 'a', 0}), "Not a .uz file"},
        {"name cut short", Header(1234, {10, 'a', 'b'}), "Unexpected end of file"},
        {"name of 2^31 characters", Header(1234, {0x40 | 0x3F, 0xFF, 0xFF, 0xFF, 0x1F}), "Name length"},
        {"name without its NUL", Header(1234, {3, 'a', 'b', 'c'}), "Name not terminated"},
        {"wide name without its NUL", Header(1234, {0x82, 'a', 0, 'b', 0}), "Name not terminated"},
        {"no stream", Header(1234, {2, 'a', 0}), "truncated"},
        {"stream cut in half", UzBytes(good.begin(), good.begin() + good.size() / 2), "truncated"},
        {"total beyond the bits", Concat({Header(1234, {2, 'a', 0}), Le32(1000000), {0x01, 0x00, 0x00}}),
         "truncated"},
        {"total beyond the limit", Concat({Header(1234, {2, 'a', 0}), Le32(0xFFFFFFF0), {0x00, 0x00}}),
         "larger"},
        {"tree of endless inner nodes", Concat({Header(1234, {2, 'a', 0}), Le32(10), UzBytes(100, 0xFF)}),
         "tree"},
        {"block larger than the games'", withBwtHeader(kUzBlockSize + 1, 0, 0), "Block size"},
        {"block of nothing", UzOfBwtStream(Concat({Le32(0), Le32(0), Le32(0), {0}})), "Block size"},
        {"first row out of range", withBwtHeader(9, 10, 0), "Block index"},
        {"rows that do not agree", withBwtHeader(9, LeToHost32(&bwtGood[4]) ^ 1, LeToHost32(&bwtGood[8])),
         "Block index"},
        {"block cut short", withBwtHeader(200, 0, 0), "Block truncated"},
        {"header cut short", UzOfBwtStream({1, 0, 0}), "Block header truncated"},
        {"run length below 5", UzOfBwtStream(UzBwtEncode(Bytes("aaaaa\x02"))), "Run length out of range"},
        {"run length missing", UzOfBwtStream(UzBwtEncode(Bytes("baaaaa"))), "Run length missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            UzDecode(c.file, "Hostile.u.uz", 64 << 20);
            ADD_FAILURE() << "accepted";
        } catch (const CError& e) {
            const std::string message = e.GetMessage();
            EXPECT_EQ(message.rfind("Hostile.u.uz : ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

TEST(UzFile, HostileUz2FilesAreRefusedNamingTheFile) {
    const UzBytes good = Uz2Encode(Random(40000, 8, 4));
    UzBytes corrupt = good;
    corrupt[20] ^= 0xFF;
    const struct {
        const char* label;
        UzBytes file;
        std::size_t limit;
        const char* reason;
    } cases[] = {
        {"header cut short", {1, 0, 0}, 1u << 20, "Unexpected end of file"},
        {"chunk cut short", UzBytes(good.begin(), good.begin() + 100), 1u << 20, "Unexpected end of file"},
        {"compressed chunk too large", Concat({Le32(33097), Le32(100)}), 1u << 20, "Chunk size"},
        {"chunk too large", Concat({Le32(100), Le32(32769)}), 1u << 20, "Chunk size"},
        {"corrupt zlib data", corrupt, 1u << 20, "Corrupt chunk"},
        {"sizes that disagree", Concat({Uz2Encode(Bytes("abc"))}), 1u << 20, ""},
        {"more than allowed", good, 32768, "larger"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UzBytes file = c.file;
        if (std::string(c.label) == "sizes that disagree") file[4] = 4;  // states 4 bytes, holds 3
        try {
            Uz2Decode(file, "Hostile.u.uz2", c.limit);
            ADD_FAILURE() << "accepted";
        } catch (const CError& e) {
            const std::string message = e.GetMessage();
            EXPECT_EQ(message.rfind("Hostile.u.uz2 : ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
}

}  // namespace
