// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "foundation/CpuMutex.h"
#include "foundation/Error.h"
#include "foundation/UserMessage.h"

namespace {

// Checks how CError builds its message from parts and keeps file, reason, errno, context and
// severity through wraps, copies and renames. Joined rebuilds the text from the stored parts, so
// tests can show that parts and message agree. UserMessage and UserReason are then checked for
// what they make of such errors. The last tests cover the hold count of CCpuMutex, using a second
// thread to see whether the lock is really free.
std::string Joined(const CError& error) {
    std::string text;
    // The separator goes before each part but the first, so an empty part in the middle shows as
    // two separators in a row, and no parts give an empty text.
    for (std::size_t i = 0; i < error.GetParts().size(); ++i)
        text += (i ? " : " : "") + error.GetParts()[i].text;
    return text;
}

}  // namespace

TEST(CError, ComposesPartsWithSeparators) {
    struct Case {
        const char *p1, *p2, *p3, *expected;
    };
    // A null part drops out with its separator, so A, null, C gives "A : C". An empty part is
    // dropped only at the front; in the middle it keeps its place and gives "A :  : C".
    const Case cases[] = {
        {"A", nullptr, nullptr, "A"},
        {"A", "B", "C", "A : B : C"},
        {nullptr, "B", nullptr, "B"},
        {"", "B", nullptr, "B"},
        {"A", "", "C", "A :  : C"},
        {nullptr, nullptr, nullptr, ""},
        {"A", nullptr, "C", "A : C"},
    };
    for (const Case& c : cases) {
        const CError error(c.p1, c.p2, c.p3);
        EXPECT_STREQ(error.GetMessage(), c.expected)
            << (c.p1 ? c.p1 : "-") << "/" << (c.p2 ? c.p2 : "-") << "/" << (c.p3 ? c.p3 : "-");
        // This also shows that dropped parts are not stored, as Joined would add a separator for
        // them.
        EXPECT_EQ(Joined(error), c.expected);
        // Plain constructors mark no file, whatever their text looks like. Only the named
        // constructors do.
        EXPECT_FALSE(error.GetFile());
    }
}

// The named constructors and Wrap write the text the plain constructors
// wrote for the same parts; the parts always join to the message.
TEST(CError, StructuredErrorsKeepTheTextForm) {
    // Wrapping an error without text follows the same rules as the plain parts: behind "W" it
    // stays as an empty middle part, and behind a null name it is at the front and drops out,
    // leaving "D".
    const CError empty("");
    const struct {
        CError error;
        std::string expected;
    } cases[] = {
        {CError::File("/m/a.unr", "Not an Unreal package"), "/m/a.unr : Not an Unreal package"},
        {CError::System("/m/a.unr", ENOENT), std::string("/m/a.unr : ") + std::strerror(ENOENT)},
        {CError::File("", "Bad"), "Bad"},
        {CError::File("/m/a.unr", ""), "/m/a.unr : "},
        {CError::AboutFile("p.mcp", CError("CZip::Save", "Too big")), "p.mcp : CZip::Save : Too big"},
        {CError::Wrap("CUnFile::Setup", CError("x")), "CUnFile::Setup : x"},
        {CError::Wrap("W", CError("A", "", "C"), "D"), "W : A :  : C : D"},
        {CError::Wrap("W", empty, "D"), "W :  : D"},
        {CError::Wrap(nullptr, empty, "D"), "D"},
        {CError::Wrap("", CError("x")), "x"},
        {CError::Wrap(nullptr, empty), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.error.GetMessage(), c.expected);
        EXPECT_EQ(Joined(c.error), c.expected);
    }
}

// A file, its reason and errno, the names Wrap added and the severity
// travel through every wrap, copy and move.
TEST(CError, StructureSurvivesWrapCopyAndMove) {
    // The path contains the separator itself. Splitting the message would yield "/m/a", so the
    // file can only come back whole if it is stored apart from the text.
    CError inner = CError::System("/m/a : b.unr", EACCES);
    inner.SetSeverity(CError::ESeverity::Warning);
    const CError outer =
        CError::Wrap("CUnFile::CUnFile", CError::Wrap("CUnFile::Setup", inner), "while reading");
    // The copy is made first and then moved from, so outer stays intact and both results can be
    // checked in the loop.
    CError moved = CError(outer);
    const CError copy = std::move(moved);
    for (const CError* e : {&outer, &copy}) {
        EXPECT_EQ(e->GetFile(), "/m/a : b.unr");
        // The added "while reading" comes last in the message, but the reason stays the system's
        // text.
        EXPECT_EQ(e->GetReason(), std::strerror(EACCES));
        EXPECT_EQ(e->GetErrno(), EACCES);
        // Context lists the wrapping names from the outermost inwards, and the trailing detail is
        // not among them.
        EXPECT_EQ(e->GetContext(), (std::vector<std::string>{"CUnFile::CUnFile", "CUnFile::Setup"}));
        EXPECT_TRUE(e->IsWarning());
    }
    // Severity is Failure unless set, and wrapping does not change it.
    EXPECT_EQ(CError::Wrap("X::Y", CError("a", "b")).GetSeverity(), CError::ESeverity::Failure);

    // The innermost file is the error's; a plain error's reason is its last part.
    const CError about = CError::AboutFile(
        "/in/Tune.ogg", CError::Wrap("CZipDeflate::Compress", CError::File("/out/x.zip", "Full")));
    // AboutFile does not displace a file that the inner error already carries, so the archive is
    // named here and not the tune.
    EXPECT_EQ(about.GetFile(), "/out/x.zip");
    EXPECT_EQ(about.GetReason(), "Full");
    const CError plain("CZip::Save", "/m/a.unr", "Too big");
    EXPECT_EQ(plain.GetFile(), std::nullopt);
    EXPECT_EQ(plain.GetReason(), "Too big");
    EXPECT_EQ(plain.GetErrno(), 0);
    EXPECT_TRUE(plain.GetContext().empty());
}

TEST(CError, RenamedReplacesThePathInEveryPart) {
    // The path occurs twice, once as the marked file and once inside the trailing detail. Both
    // must change, the second within a longer text.
    const CError e =
        CError::Wrap("CUnFile::Setup", CError::System("/tmp/stdin-1", EIO), "/tmp/stdin-1 again");
    const CError renamed = e.Renamed("/tmp/stdin-1", "standard input");
    EXPECT_EQ(renamed.GetMessage(), std::string("CUnFile::Setup : standard input : ") + std::strerror(EIO) +
                                        " : standard input again");
    EXPECT_EQ(renamed.GetFile(), "standard input");
    // Only the path is replaced: errno and the context names carry over.
    EXPECT_EQ(renamed.GetErrno(), EIO);
    EXPECT_EQ(renamed.GetContext(), e.GetContext());
}

// What the user is shown: a marked file whole, wherever it stands; the rest
// read as a message is read.
TEST(UserMessage, MarkedFileIsShownWholeAndUnmarkedTextAsBefore) {
    const CError aColonB =
        CError::Wrap("CUnFile::CUnFile",
                     CError::Wrap("CUnFile::Setup", CError::File("/m/a : b.unr", "Not an Unreal package")));
    // The class and method names are left out of what is shown, and the other parts are joined
    // with ": ". The reason is the last part, so "Version out of range" followed by "200" gives
    // just "200".
    const struct {
        CError error;
        std::string shown;
        std::string reason;
    } cases[] = {
        {aColonB, "/m/a : b.unr: Not an Unreal package", "Not an Unreal package"},
        {CError::AboutFile("a : b.mcp", CError("CWinIniFile::Load", "Invalid format")),
         "a : b.mcp: Invalid format", "Invalid format"},
        // A marked outer file gives way to an unmarked inner path.
        {CError::AboutFile("/in/Tune.ogg",
                           CError::Wrap("CZipDeflate::Compress", CError("/out/x.zip", "File too large"))),
         "/out/x.zip: File too large", "File too large"},
        // An unmarked error reads as its message always did.
        {CError("CUnFile::Setup", "/m/DM-Foo.unr", "Not an Unreal package"),
         "/m/DM-Foo.unr: Not an Unreal package", "Not an Unreal package"},
        {CError("/m/DM-Foo.unr", "Version out of range", "200"), "/m/DM-Foo.unr: Version out of range: 200",
         "200"},
        {CError("Invalid format"), "Invalid format", "Invalid format"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UserMessage(c.error), c.shown) << c.error.GetMessage();
        EXPECT_EQ(UserReason(c.error), c.reason) << c.error.GetMessage();
    }
    // The same message without the structure splits the name.
    EXPECT_EQ(UserMessage(std::string(aColonB.GetMessage())), "/m/a: b.unr: Not an Unreal package");
}

TEST(CError, CopyIsIndependent) {
    auto original = std::make_unique<CError>("x");
    CError copy(*original);
    // The original is destroyed before the copy is read, so the copy must own its text and not
    // point into the original's.
    original.reset();
    EXPECT_STREQ(copy.GetMessage(), "x");
    CError wrapped = CError::Wrap("CUnFile::ReadByte", copy);
    EXPECT_STREQ(wrapped.GetMessage(), "CUnFile::ReadByte : x");
}

TEST(CCpuMutex, RecursiveLockIsReleasedOnlyByLastUnlock) {
    CCpuMutex m;
    m.Lock();
    m.Lock();
    EXPECT_EQ(m.GetHoldCount(), 2);
    std::atomic<bool> entered{false};
    // The thread uses m and entered by reference, so it has to be joined before they go out of
    // scope.
    std::thread other([&] {
        m.Lock();
        entered = true;
        m.Unlock();
    });
    // Gives the other thread time to reach Lock. If it is slower than that, the check below still
    // passes, so the timing cannot fail a correct mutex.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Takes the hold count from 2 to 1, which must not let the other thread in.
    m.Unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    m.Unlock();
    // Joining first makes sure the other thread has set entered and given its own hold back, so
    // the count is 0.
    other.join();
    EXPECT_TRUE(entered);
    EXPECT_EQ(m.GetHoldCount(), 0);
    m.Unlock();  // unmatched: nothing happens
    EXPECT_EQ(m.GetHoldCount(), 0);
}

TEST(CCpuMutex, UnlockAllFreesTheSection) {
    CCpuMutex m;
    m.Lock();
    m.Lock();
    m.Lock();
    // One call must drop all three holds.
    m.UnlockAll();
    EXPECT_EQ(m.GetHoldCount(), 0);
    // A count of 0 does not prove that the lock is free. A second thread taking it does, and if it
    // were still held, the join would never return.
    std::thread other([&] {
        m.Lock();
        m.Unlock();
    });
    other.join();
}
