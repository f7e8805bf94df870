// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// How modcrate-cli shows texts it did not write: escaped control
// characters and the user's part of an error message.
#include <gtest/gtest.h>

#include <sstream>

#include "CliText.h"

TEST(CliTextTest, ControlCharactersAreEscapedAndOtherTextPasses) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"DM-Foo.unr", "DM-Foo.unr"},
        {"Evil\x1b]0;owned\x07", "Evil\\x1B]0;owned\\x07"},
        {std::string("a\0b\x7f", 4), "a\\x00b\\x7F"},
        {"caf\xc3\xa9 \xe2\x80\xa6",
         "caf\xc3\xa9 \xe2\x80\xa6"},  // UTF-8 passes, continuation bytes 0x80.. included
        {"\xc2\x9b"
         "31m",
         "\\xC2\\x9B31m"},  // U+009B, the one-character CSI
        {"\x9b"
         "31m",
         "\\x9B31m"},               // the same as a Latin-1 byte
        {"Caf\xe9", "Caf\xe9"},     // Latin-1 letters pass
        {"\xe2\x80", "\xe2\\x80"},  // a cut sequence: only the byte in the C1 range is escaped
    };
    for (const auto& c : cases) EXPECT_EQ(CliPrintable(c.text), c.shown) << c.shown;
    EXPECT_EQ(CliPrintableText("a\tb\r\nc\rd\n\x1b[2J"), "a\tb\r\nc\\x0Dd\n\\x1B[2J");
}

TEST(CliTextTest, TheUserSeesTheInnermostFileAndReason) {
    const struct {
        std::string message;
        std::string shown;
    } cases[] = {
        {"CUnFile::CUnFile : CUnFile::Setup : /m/DM-Foo.unr : Not an Unreal package",
         "/m/DM-Foo.unr: Not an Unreal package"},
        // A write error inside the input being read names the file written.
        {"/in/Tune.ogg : CZipDeflate::Compress : /out/x.zip : File too large", "/out/x.zip: File too large"},
        {"/m/DM-Foo.unr : Version out of range : 200", "/m/DM-Foo.unr: Version out of range: 200"},
        {"Invalid format", "Invalid format"},
        {"Input/output error", "Input/output error"},
    };
    for (const auto& c : cases) EXPECT_EQ(CliUserMessage(c.message), c.shown) << c.message;
    EXPECT_FALSE(CliMessageNamesSubject("CZip::Save : Too big for the archive format"));
    EXPECT_TRUE(CliMessageNamesSubject("p.mcp : Invalid format"));
}

// An error that ends a command: a failure exits 1, a warning says so and
// exits 0; a file marked in the error is named whole.
TEST(CliTextTest, AnErrorIsReportedByItsSeverityWithItsFileWhole) {
    const CError failure = CError::Wrap("CUnFile::Setup", CError::File("a : b.unr", "Not an Unreal package"));
    CError warning = CError::File("a : b.unr", "Nothing to do");
    warning.SetSeverity(CError::ESeverity::Warning);
    const struct {
        CError error;
        std::string line;
        int status;
    } cases[] = {
        {failure, "modcrate-cli info: a : b.unr: Not an Unreal package\n", 1},
        {warning, "modcrate-cli info: warning: a : b.unr: Nothing to do\n", 0},
        {CError("CZip::Save", "Too big for the archive format"),
         "modcrate-cli info: Too big for the archive format\n", 1},
    };
    for (const auto& c : cases) {
        std::ostringstream err;
        EXPECT_EQ(CliReportError(err, "modcrate-cli info: ", c.error), c.status) << c.line;
        EXPECT_EQ(err.str(), c.line);
    }
    EXPECT_EQ(CliInnermostReason(failure), "Not an Unreal package");
    EXPECT_TRUE(CliMessageNamesSubject(failure));

    // An error that names nothing gets the file in front, marked.
    try {
        CliAboutFile("a : b.mcp", [] { throw CError("CWinIniFile::Load", "Invalid format"); });
        ADD_FAILURE() << "no error";
    } catch (const CError& e) {
        EXPECT_EQ(e.GetFile(), "a : b.mcp");
        EXPECT_EQ(CliUserMessage(e), "a : b.mcp: Invalid format");
    }
}
