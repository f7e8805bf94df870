// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Name, import and export tables, and the object flag rows.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "PackageBuilder.h"
#include "ReaderFixtures.h"
#include "unreal/UnExportTable.h"
#include "unreal/UnImportTable.h"
#include "unreal/UnNameTable.h"
#include "unreal/UnObjectFlags.h"

using namespace testsupport;
using namespace readertest;

// Crafted packages of very many small table entries open in a child process
// whose address space may grow by no more than 10 times the file's size:
// the tables hold their entries compactly, in proportion to the file.
TEST(UnTables, ManySmallEntriesTakeMemoryInProportionToTheFile) {
#if defined(__SANITIZE_ADDRESS__)
    // Skipping also returns from the test, and the rest is not compiled in such a build.
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    // The parent process runs fill to build the package, and the limited child runs check on the
    // opened one. The name labels failures.
    struct Case {
        const char* name;
        std::function<void(PackageBuilder&)> fill;
        std::function<bool(CUnUtils&)> check;
    };
    // The checks also pin the contents. "None" has index 0, so the first of the equal names is
    // found at 1 and n299999 at 300000. The 500000 equal imports all stay in the table but make a
    // single package.
    const Case cases[] = {
        {"one-letter names", [](PackageBuilder& b) { for (int i = 0; i < 500000; ++i) b.AddName("a"); },
         [](CUnUtils& p) { return p.GetNameTable().GetCount() == 500001 && p.GetNameTable().FindName("A") == 1; }},
        {"distinct names",
         [](PackageBuilder& b) { for (int i = 0; i < 300000; ++i) b.AddName("n" + std::to_string(i)); },
         [](CUnUtils& p) { return p.GetNameTable().FindName("N299999") == 300000; }},
        {"imports", [](PackageBuilder& b) { for (int i = 0; i < 500000; ++i) b.ImportPackage("P"); },
         [](CUnUtils& p) { return p.GetImportTable().GetCount() == 500000 && p.GetPackages().size() == 1; }},
        {"exports",
         [](PackageBuilder& b) {
             // An entry without data stores no serial offset, which keeps each export to a few
             // bytes of file and the allowance per entry small.
             for (int i = 0; i < 300000; ++i) b.Export(ExportSpec::Of(0, "E").SerialSize(0));
         },
         [](CUnUtils& p) { return p.GetExportTable().GetCount() == 300000; }},
    };
    for (const Case& c : cases) {
        PackageBuilder b(128);
        b.Name("None");
        c.fill(b);
        const std::string bytes = b.Build();
        // The package is built before the fork, so its memory already counts in the child's
        // starting size. A child also keeps the limit away from the test program, which goes on to
        // the next case.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            long pages = 0;
            // The first number in statm is the size of the process's whole address space in pages,
            // the same quantity that RLIMIT_AS restricts.
            if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
                if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
                std::fclose(statm);
            }
            // Present size plus ten times the file: a package of 2 MB may add 20 MB, which has to
            // cover everything the reader allocates.
            const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) +
                                 10 * static_cast<rlim_t>(bytes.size());
            const rlimit asLimit{limit, limit};
            // Without a working limit the check would prove nothing, so the child reports failure
            // with its own code 2.
            if (pages == 0 || setrlimit(RLIMIT_AS, &asLimit) != 0) _exit(2);
            try {
                CUnUtils package("many.u", Span(bytes));
                // _exit skips the exit handlers and the flushing of stream buffers copied from the
                // parent, which would otherwise run twice. Code 3 means the package was read but
                // held the wrong contents.
                _exit(c.check(package) ? 0 : 3);
            } catch (...) {
                // Running out of the allowed memory ends here as an exception, as does any error
                // of the reader.
                _exit(1);
            }
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code, so this has to hold before the code is
        // looked at.
        ASSERT_TRUE(WIFEXITED(status)) << c.name;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.name;
    }
#endif
}

TEST(UnNameTable, ReadsNamesOfEveryTextEncoding) {
    // With its closing zero this makes 255, the most that one byte can count.
    const std::string longest(254, 'n');
    // The versions lie on both sides of 64, where names change from zero-terminated to counted.
    for (std::uint16_t version : {61, 63, 64, 68, 69, 100, 119, 128}) {
        PackageBuilder b(version);
        b.AddName("None", 0x04070010);
        b.AddName("LevelInfo", 0x00070000);
        b.AddName("Caf\xC9", 0);
        // The long name is added only where texts are counted, which is why the expected number of
        // names below depends on the version.
        if (version >= 64) b.AddName(longest, 7);
        auto f = Open(b.Build());
        CUnNameTable names(*f);
        ASSERT_EQ(names.GetCount(), version >= 64 ? 4u : 3u) << version;
        EXPECT_EQ(names.GetName(1), "LevelInfo");
        EXPECT_EQ(names.GetLowerName(1), "levelinfo");
        // Only A to Z fold.
        EXPECT_EQ(names.GetLowerName(2), "caf\xC9");
        EXPECT_EQ(names.GetFlags(0).Get(), 0x04070010u);
        if (version >= 64) {
            EXPECT_EQ(names.GetName(3), longest);
        }
        // Out of range gives the empty text and clear flags.
        EXPECT_EQ(names.GetName(names.GetCount()), "");
        // The largest index is what a reference of -1 becomes when cast to dword_t.
        EXPECT_EQ(names.GetLowerName(0xFFFFFFFF), "");
        EXPECT_EQ(names.GetFlags(names.GetCount()).Get(), 0u);
    }
}

// A name that is not found gives the number of names, here 4. Index 0 cannot serve for that
// because it is a valid name.
TEST(UnNameTable, FindsNamesIgnoringAsciiCaseOnly) {
    PackageBuilder b(69);
    b.AddName("None");
    b.AddName("LevelInfo");
    b.AddName("levelINFO");
    b.AddName("\xC9t\xC9");
    auto f = Open(b.Build());
    CUnNameTable names(*f);
    struct Case {
        const char* text;
        dword_t index;
    };
    const Case cases[] = {
        {"levelinfo", 1}, {"LEVELINFO", 1}, {"LeVeLiNfO", 1},  // the lower of two equal names
        {"\xC9T\xC9", 3},  {"\xE9t\xE9", 4},                   // accented letters do not fold
        {"Level", 4},     {"", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(names.FindName(c.text), c.index) << c.text;

    // In an empty table the result for "not found" is 0, so callers have to compare with GetCount
    // and not with a fixed value.
    auto empty = Open(PackageBuilder(69).Build());
    CUnNameTable none(*empty);
    EXPECT_EQ(none.GetCount(), 0u);
    EXPECT_EQ(none.GetName(0), "");
    EXPECT_EQ(none.FindName("None"), 0u);
}

TEST(UnTables, ReadImportsAndExports) {
    PackageBuilder b(68);
    b.Name("None");
    // References to imports are negative, the complement of the index: Engine at index 0 is -1 and
    // Texture at index 1 is -2. References to exports are index + 1, so the group below is 1.
    const std::int32_t engine = b.ImportPackage("Engine");
    const std::int32_t texture = b.ImportClass("Texture", engine);
    const std::int32_t group = b.Export(ExportSpec::Of(0, "Group", "12345").Flags(0x70004));
    // The super reference -3 would be import 2, which does not exist. The table returns it as
    // stored, without resolving it.
    b.Export(ExportSpec::Of(texture, "Wall", std::string(200, 'd')).Super(-3).Package(group).Flags(0x80000000));
    // No data: the serial offset is not stored; the next entry follows at once.
    b.Export(ExportSpec::Of(texture, "Empty").SerialSize(0));
    // Stands behind the entry without data to show that the reader stays in step: an offset read
    // by mistake there would shift all fields here.
    b.Export(ExportSpec::Of(texture, "Last", "x"));
    auto f = Open(b.Build());

    CUnImportTable imports(*f);
    ASSERT_EQ(imports.GetCount(), 2u);
    CUnImport cls = imports.GetImport(1);
    // The tables hold name indices and not texts, so the expected values are asked of the builder.
    EXPECT_EQ(cls.GetClassPackage(), b.Name("Core"));
    EXPECT_EQ(cls.GetClassName(), b.Name("Class"));
    EXPECT_EQ(cls.GetPackage(), engine);
    EXPECT_EQ(cls.GetObjectName(), b.Name("Texture"));

    CUnExportTable exports(*f);
    ASSERT_EQ(exports.GetCount(), 4u);
    CUnExport wall = exports.GetExport(1);
    EXPECT_EQ(wall.GetClass(), texture);
    EXPECT_EQ(wall.GetSuper(), -3);
    EXPECT_EQ(wall.GetPackage(), group);
    EXPECT_EQ(wall.GetObjectName(), b.Name("Wall"));
    EXPECT_EQ(wall.GetFlags().Get(), 0x80000000u);
    EXPECT_EQ(wall.GetSerialSize(), 200);
    EXPECT_EQ(wall.GetSerialOffset(), static_cast<std::int32_t>(b.Layout().dataOffsets[1]));
    EXPECT_EQ(exports.GetExport(2).GetSerialSize(), 0);
    EXPECT_EQ(exports.GetExport(2).GetSerialOffset(), 0);
    EXPECT_EQ(exports.GetExport(3).GetObjectName(), b.Name("Last"));
    // The entry without data still has its place in dataOffsets, so the indices there match those
    // of the table.
    EXPECT_EQ(exports.GetExport(3).GetSerialOffset(), static_cast<std::int32_t>(b.Layout().dataOffsets[3]));

    // Out of range: every field 0.
    for (CUnExport e : {exports.GetExport(4), exports.GetExport(0xFFFFFFFF)}) {
        // The fields are joined with OR, which is 0 only if every one of them is 0.
        EXPECT_EQ(e.GetClass() | e.GetSuper() | e.GetPackage() | e.GetObjectName() | e.GetSerialSize() |
                      e.GetSerialOffset(),
                  0);
        EXPECT_EQ(e.GetFlags().Get(), 0u);
    }
    CUnImport missing = imports.GetImport(2);
    EXPECT_EQ(missing.GetClassPackage() | missing.GetClassName() | missing.GetPackage() | missing.GetObjectName(), 0);
    // The class reference 0 of the group names no import: the complement lands outside the table.
    EXPECT_EQ(imports.GetImport(~static_cast<dword_t>(exports.GetExport(0).GetClass())).GetObjectName(), 0);
}

TEST(UnTables, TruncatedOrBrokenTablesFailWithTheFullChain) {
    PackageBuilder b(69);
    b.Name("None");
    const std::int32_t engine = b.ImportPackage("Engine");
    b.Export(ExportSpec::Of(engine, "Obj", std::string(300, 'z')));
    const std::string whole = b.Build();

    // Cut inside the serial offset of the last export (a two-byte compact index).
    auto cutExports = Open(whole.substr(0, whole.size() - 1));
    EXPECT_EQ(ErrorOf([&] { CUnExportTable t(*cutExports); }),
              "CUnExportTable::CUnExportTable : CUnExport::CUnExport : CUnFile::ReadIndex : CUnFile::ReadByte : "
              "CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)");

    PackageBuilder old(61);
    // 1112 bytes without a zero are more than a name may have, so the search for the terminator
    // gives up before the data ends.
    old.AddRawName("unterminated" + std::string(1100, 'x'));
    auto noZero = Open(old.Build());
    EXPECT_EQ(ErrorOf([&] { CUnNameTable t(*noZero); }),
              "CUnNameTable::CUnNameTable : CUnName::CUnName : CUnFile::ReadText : "
              "Invalid data (no text terminator found)");

    // One broken header: set changes a count or an offset, read builds the table concerned, and
    // error is the complete message expected.
    struct Case {
        const char* what;
        std::function<void(HeaderOverrides&)> set;
        std::function<void(CUnFile&)> read;
        std::string error;
    };
    const auto names = [](CUnFile& f) { CUnNameTable t(f); };
    const auto imports = [](CUnFile& f) { CUnImportTable t(f); };
    const auto exports = [](CUnFile& f) { CUnExportTable t(f); };
    const std::vector<Case> cases = {
        // Counts that no memory could hold fail before anything is read.
        {"names", [](HeaderOverrides& o) { o.nameCount = 0xFFFFFFFF; }, names,
         "CUnNameTable::CUnNameTable : pkg : Out of memory"},
        {"imports", [](HeaderOverrides& o) { o.importCount = 0x40000000; }, imports,
         "CUnImportTable::CUnImportTable : pkg : Out of memory"},
        {"exports", [](HeaderOverrides& o) { o.exportCount = 0x7FFFFFFF; }, exports,
         "CUnExportTable::CUnExportTable : pkg : Out of memory"},
        // Counts larger than the file fail where the data runs out.
        {"names",
         [](HeaderOverrides& o) {
             // This count is small enough to pass the memory check. The offset beyond the end then
             // makes the very first name fail.
             o.nameCount = 1000000;
             o.nameOffset = 0xFFFFFF00;
         },
         names,
         "CUnNameTable::CUnNameTable : CUnName::CUnName : CUnFile::ReadText : CUnFile::ReadByte : "
         "CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)"},
        {"exports", [](HeaderOverrides& o) { o.exportCount = 2; }, exports,
         "CUnExportTable::CUnExportTable : CUnExport::CUnExport : CUnFile::ReadIndex : CUnFile::ReadByte : "
         "CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)"},
        {"imports", [](HeaderOverrides& o) { o.importOffset = 0xFFFFFFFF; }, imports,
         "CUnImportTable::CUnImportTable : CUnImport::CUnImport : CUnFile::ReadIndex : CUnFile::ReadByte : "
         "CUnFile::ReadRawData : pkg : Not enough data (wanted 1 bytes)"},
    };
    for (const Case& c : cases) {
        // Each case works on its own copy, so overrides do not add up from one case to the next.
        PackageBuilder broken = b;
        c.set(broken.Overrides());
        // Opening has to succeed even with these headers, since table counts and offsets matter
        // only once a table is read.
        auto f = Open(broken.Build());
        EXPECT_EQ(ErrorOf([&] { c.read(*f); }), c.error) << c.what;
    }
}

TEST(UnObjectFlags, MarksEachCodeOfBothRows) {
    struct Case {
        dword_t flags;
        std::string row1, row2;
    };
    // Each code takes three columns with its mark in the middle: 17 codes make 51 characters in
    // row 1, 16 make 48 in row 2.
    const std::string blank1(51, ' '), blank2(48, ' ');
    std::string all1, all2;
    for (int i = 0; i < 17; ++i) all1 += " * ";
    for (int i = 0; i < 16; ++i) all2 += " * ";
    // Puts a star into the middle column of each position given; position 8 becomes column 3 * 8 +
    // 1 = 25. The row is passed by value, so the blank rows stay blank.
    auto marks = [](std::string row, std::initializer_list<int> positions) {
        for (int p : positions) row[3 * p + 1] = '*';
        return row;
    };
    const Case cases[] = {
        {0, blank1, blank2},
        {0x400, marks(blank1, {8, 9}), blank2},  // one bit under two codes
        {0x180, blank1, blank2},                 // bits without a code
        {0x02000000, blank1, marks(blank2, {9})},  // the second "Ns"
        {0x10002000, marks(blank1, {14}), marks(blank2, {12})},  // both "Es"
        {0xFFFFFFFF, all1, all2},
    };
    for (const Case& c : cases) {
        CUnObjectFlags flags(c.flags);
        EXPECT_EQ(flags.GetMarks(1), c.row1) << std::hex << c.flags;
        EXPECT_EQ(flags.GetMarks(2), c.row2) << std::hex << c.flags;
    }
    // Every code sits where its mark goes.
    for (int row : {1, 2}) {
        const std::string legend = CUnObjectFlags::GetLegend(row);
        // A legend has no blank after its last code, hence one character less than the marks: 50
        // for the 17 codes of row 1.
        ASSERT_EQ(legend.size() + 1, 3 * CUnObjectFlags::GetCodeCount(row));
    }
    // With every bit set, only a missing code can give false: 16 is the last index of row 1, and
    // there is no row 3.
    EXPECT_FALSE(CUnObjectFlags(0xFFFFFFFF).Test(1, 17));
    EXPECT_FALSE(CUnObjectFlags(0xFFFFFFFF).Test(3, 0));
}
