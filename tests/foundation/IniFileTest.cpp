// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "foundation/Error.h"
#include "foundation/IniFile.h"

using namespace std::literals;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// "[A]k=v,k2=[B]" for the sections and items of a file.
std::string Dump(const CWinIniFile& ini) {
    std::string out;
    for (const CWinIniSection& s : ini.GetSections()) {
        out += "[" + s.GetName() + "]";
        for (std::size_t i = 0; i < s.GetItems().size(); ++i)
            out += (i ? "," : "") + s.GetItems()[i].GetName() + "=" + s.GetItems()[i].GetValue();
    }
    return out;
}

// The dump of a file with these contents, or "error: <message>".
std::string LoadText(std::string_view text, CWinIniFile* result = nullptr) {
    TempDir dir;
    WriteFile(dir / "t.ini", std::string(text));
    CWinIniFile ini;
    try {
        ini.Load((dir / "t.ini").string());
    } catch (const CError& e) {
        return "error: "s + e.GetMessage();
    }
    if (result) *result = ini;
    return Dump(ini);
}

}  // namespace

TEST(IniFile, ReadingRules) {
    struct Case {
        std::string_view text;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},
        {"\n   \n\t\r\n", ""},
        {"[ A ] ignored\nk = v\n", "[A]k=v"},
        {"xA]\n", "[A]"},  // the first character is skipped unseen
        {"[A]\r\nk=v\r\n\r\n[B]\r\n", "[A]k=v[B]"},
        {"[A]\nk=\n", "[A]k="},
        {"[A]\nk=a=b\n", "[A]k=a=b"},
        {"[A]\n// k=v\n  //x\nj=w", "[A]j=w"},
        {"[A]\nx=1\n[B]\n[A]\nx=2\n", "[A]x=1,x=2[B]"},
        {"[A]\n[a]\nKey=1\nkey=2\n", "[A][a]Key=1,key=2"},
        {"[A]\nk=v\0tail\n"sv, "[A]k=v"},
        {"\xEF\xBB\xBF[A]\r\nk=v\r\n", "[A]k=v"},  // a byte-order mark is skipped
        {"\xEF\xBB[A]\n", "[\xBB[A]"},             // only a whole one
        {"[A]\rk=v\r\r[B]\rj=w", "[A]k=v[B]j=w"},  // lone CRs end lines
        {"[A]\n\r\nk=v\n\r", "[A]k=v"},
        // A line the reader cannot take is named by its number.
        {"[]\n", "error: Invalid format (line 1)"},
        {"[  ]\n", "error: Invalid format (line 1)"},
        {"[A", "error: Invalid format (line 1)"},
        {"k=v\n", "error: Invalid format (line 1)"},
        {"// note\n[A]\n", "error: Invalid format (line 1)"},
        {"[A]\n=v\n", "error: Invalid format (line 2)"},
        {"[A]\r\n\r\nk=v\r\n  = v\r\n", "error: Invalid format (line 4)"},
        {"[A]\rk=v\r[B]\n\nk", "error: Invalid format (line 5)"},
    };
    for (const Case& c : cases) EXPECT_EQ(LoadText(c.text), c.expected) << c.text;
}

TEST(IniFile, LongLinesAreReadIn2046BytePieces) {
    // A 3000-byte line: its first 2046 bytes are one item, the rest another.
    const std::string first = "a=" + std::string(2044, 'x');
    CWinIniFile ini;
    EXPECT_EQ(LoadText("[A]\n" + first + "b=c\n", &ini), "[A]" + first + ",b=c");
    // Exactly 2046 bytes before the line end stay one line.
    EXPECT_EQ(LoadText("[A]\n" + first + "\r\nb=c\n"), "[A]" + first + ",b=c");
    // Without a "=" in the rest, the file is refused.
    EXPECT_EQ(LoadText("[A]\n" + first + "yyy\n"), "error: Invalid format (line 2)");
}

TEST(IniFile, Lookups) {
    CWinIniFile ini;
    LoadText("[S]\nn= 42x\nneg=-7\nbad=abc\nb1=TRUE\nb2=True\nb3=yes\nk=1\n[T]\nk=t\n[S]\nk=2\n", &ini);
    EXPECT_EQ(ini.GetString("S", "k"), "1");
    EXPECT_EQ(ini.GetString("S", "missing"), "");
    EXPECT_EQ(ini.GetString("s", "k"), "");
    EXPECT_EQ(ini.GetInt("S", "n"), 42);
    EXPECT_EQ(ini.GetInt("S", "neg"), -7);
    EXPECT_EQ(ini.GetInt("S", "bad"), 0);
    EXPECT_TRUE(ini.GetBool("S", "b1"));
    EXPECT_TRUE(ini.GetBool("S", "b2"));
    EXPECT_FALSE(ini.GetBool("S", "b3"));
    CWinIniItem_l all = ini.GetAll("S", "k");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].GetValue(), "1");
    EXPECT_EQ(all[1].GetValue(), "2");
}

TEST(IniFile, OpenAndReadErrorsCarryTheSystemText) {
    TempDir dir;
    const std::string missing = (dir / "none.ini").string();
    CWinIniFile ini;
    try {
        ini.Load(missing);
        FAIL();
    } catch (const CError& e) {
        EXPECT_EQ(e.GetMessage(), missing + " : No such file or directory");
    }
    // A folder opens but cannot be read: the message is the system text alone.
    try {
        ini.Load(dir.Path().string());
        FAIL();
    } catch (const CError& e) {
        EXPECT_STREQ(e.GetMessage(), "Is a directory");
    }
    // A FIFO would wait for a writer for ever.
    const std::string fifo = (dir / "pipe.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    try {
        ini.Load(fifo);
        FAIL();
    } catch (const CError& e) {
        EXPECT_EQ(e.GetMessage(), fifo + " : Not a regular file");
    }
}

TEST(IniFile, SaveWritesCrLfBlocksAndReadsBack) {
    TempDir dir;
    const std::string path = (dir / "out.ini").string();
    CWinIniFile ini;
    CWinIniSection section("A");
    section.AddString("k", "v");
    section.AddString("e", "");
    section.AddInt("n", -3);
    section.AddBool("b", true);
    ini.AddSection(section);
    section.Clear();
    section.SetName("B");
    ini.AddSection(section);
    section.SetName("A");
    section.AddString("k", "w");
    ini.AddSection(section);  // merged into the first A
    ini.Save(path);
    EXPECT_EQ(ReadFile(path), "[A]\r\nk=v\r\ne=\r\nn=-3\r\nb=true\r\nk=w\r\n\r\n[B]\r\n\r\n");

    CWinIniFile back;
    back.Load(path);
    EXPECT_EQ(Dump(back), Dump(ini));
}

TEST(IniFile, FailedSaveLeavesTheOldFile) {
    TempDir dir;
    const std::string path = (dir / "keep.ini").string();
    WriteFile(path, "old");
    ::chmod(path.c_str(), 0640);

    const auto saveWith = [&](const std::string& value) {
        CWinIniFile ini;
        CWinIniSection section("A");
        section.AddString("before", "x");
        section.AddString("k", value);
        ini.AddSection(section);
        try {
            ini.Save(path);
        } catch (const CError& e) {
            return std::string(e.GetMessage());
        }
        return std::string();
    };
    // Lines the reader could not read back are refused, naming their place.
    EXPECT_EQ(saveWith(std::string(2045, 'x')), "A : k : Line too long");
    EXPECT_EQ(saveWith("a\nb"), "A : k : Line end in value");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "temporary file left";

    // A successful save replaces the contents and keeps the permissions.
    EXPECT_EQ(saveWith(std::string(2044, 'x')), "");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    const std::string nowhere = (dir / "no" / "x.ini").string();
    try {
        CWinIniFile().Save(nowhere);
        FAIL();
    } catch (const CError& e) {
        EXPECT_EQ(e.GetMessage(), nowhere + " : No such file or directory");
    }
}

namespace {

// The outcome of action run in a child process (after prepare), as the text
// action returns; the child can run as another user or under limits without
// changing the test process.
std::string InChild(const std::function<void()>& prepare, const std::function<std::string()>& action) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    const pid_t child = fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(fds[0]);
        prepare();
        const std::string text = action();
        const ssize_t put = ::write(fds[1], text.data(), text.size());
        _exit(put == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string text;
    char piece[256];
    for (ssize_t got; (got = ::read(fds[0], piece, sizeof piece)) > 0;) text.append(piece, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += " (child failed)";
    return text;
}

std::string SaveMessage(const CWinIniFile& ini, const std::string& path) {
    try {
        ini.Save(path);
    } catch (const CError& e) {
        return e.GetMessage();
    }
    return "saved";
}

// The system lets its administrator write anywhere: a save into a closed
// folder runs as an unprivileged user.
void DropPrivileges() {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(2);
}

}  // namespace

// The temporary file's name fits wherever the project's name fits; a
// read-only project is refused; so is one in a folder that takes no new
// file: it is never rewritten in place.
TEST(IniFile, SaveWhereTheAtomicReplaceCannotWork) {
    TempDir dir;
    CWinIniFile ini;
    CWinIniSection section("A");
    section.AddString("k", "new");
    ini.AddSection(section);

    const std::string longName = (dir / (std::string(246, 'n') + ".mcp")).string();
    ini.Save(longName);
    EXPECT_EQ(ReadFile(longName), "[A]\r\nk=new\r\n\r\n");

    const std::string readOnly = (dir / "ro.mcp").string();
    WriteFile(readOnly, "old");
    ::chmod(readOnly.c_str(), 0444);
    EXPECT_EQ(SaveMessage(ini, readOnly), readOnly + " : Permission denied");
    EXPECT_EQ(ReadFile(readOnly), "old");

    const std::filesystem::path closed = dir / "closed";
    std::filesystem::create_directories(closed);
    const std::string inClosed = (closed / "p.mcp").string();
    WriteFile(inClosed, "old");
    ::chmod(inClosed.c_str(), 0666);
    ::chmod(closed.c_str(), 0555);
    ::chmod(dir.Path().c_str(), 0755);
    const std::string message = InChild(DropPrivileges, [&] { return SaveMessage(ini, inClosed); });
    ::chmod(closed.c_str(), 0755);
    EXPECT_EQ(message, inClosed +
                           " : No new file can be made in its folder (Permission denied) : the file is unchanged");
    EXPECT_EQ(ReadFile(inClosed), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(closed), {}), 1);
}

// A write that fails part way (a full disk, a file size limit) leaves the old
// file whole and says why.
TEST(IniFile, SaveCutShortLeavesTheOldFile) {
    TempDir dir;
    const std::string path = (dir / "p.mcp").string();
    const std::string old(3000, 'o');
    WriteFile(path, old);
    CWinIniFile ini;
    CWinIniSection section("A");
    for (int i = 0; i < 400; ++i) section.AddString("key", "a value of some length");
    ini.AddSection(section);
    const auto limit = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
    };
    EXPECT_EQ(InChild(limit, [&] { return SaveMessage(ini, path); }),
              path + " : File too large : the file is unchanged");
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1) << "temporary file left";
    // A new file that cannot be completed is not left behind either.
    const std::string fresh = (dir / "new.mcp").string();
    EXPECT_EQ(InChild(limit, [&] { return SaveMessage(ini, fresh); }), fresh + " : File too large");
    EXPECT_FALSE(std::filesystem::exists(fresh));
}
