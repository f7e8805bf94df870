// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Reading and unpacking archives: what our own writers make comes back byte
// for byte, foreign formats are read, and hostile archives are refused
// without a byte landing outside the target folder.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "ArchiveTestKit.h"
#include "UmodReader.h"
#include "archive/read/ArchiveExtract.h"
#include "archive/write/GzipFile.h"
#include "archive/write/Tar.h"
#include "archive/read/UmodReader.h"
#include "archive/write/Zip.h"
#include "archive/write/ZipStreamUmod.h"
#include "foundation/Error.h"
#include "platform/Locale.h"

namespace fs = std::filesystem;
using archivetest::ErrorOf;
using archivetest::TreeFile;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Every regular file under root, by '/' separated relative path.
std::map<std::string, std::string> FilesUnder(const fs::path& root) {
    std::map<std::string, std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files[fs::relative(e.path(), root).generic_string()] = ReadFile(e.path());
    return files;
}

std::map<std::string, std::string> AsMap(const std::vector<TreeFile>& tree) {
    std::map<std::string, std::string> files;
    for (const TreeFile& f : tree) files[f.name] = f.bytes;
    return files;
}

// One entry of an archive made with libarchive's writer.
struct RawEntry {
    RawEntry(std::string n, std::string d = {}, unsigned t = AE_IFREG, std::string l = {},
             std::int64_t s = -1)
        : name(std::move(n)), data(std::move(d)), type(t), link(std::move(l)), sparse(s) {}
    std::string name;
    std::string data;
    unsigned type = AE_IFREG;
    std::string link;          // symlink or hard link target
    std::int64_t sparse = -1;  // a sparse file of this size holding data at its end
};

// Writes the entries with libarchive: format as archive_write_set_format_by_name,
// filter as archive_write_add_filter_by_name (or empty), options as
// archive_write_set_options.
void WriteRaw(const fs::path& path, const char* format, const char* filter,
              const std::vector<RawEntry>& entries, const char* options = nullptr) {
    struct archive* a = archive_write_new();
    ASSERT_EQ(archive_write_set_format_by_name(a, format), ARCHIVE_OK) << archive_error_string(a);
    if (*filter) {
        ASSERT_EQ(archive_write_add_filter_by_name(a, filter), ARCHIVE_OK) << archive_error_string(a);
    }
    if (options) {
        ASSERT_EQ(archive_write_set_options(a, options), ARCHIVE_OK) << archive_error_string(a);
    }
    ASSERT_EQ(archive_write_open_filename(a, path.c_str()), ARCHIVE_OK) << archive_error_string(a);
    for (const RawEntry& r : entries) {
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, r.name.c_str());
        archive_entry_set_perm(e, 0644);
        if (r.type == 0) {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink(e, r.link.c_str());
        } else {
            archive_entry_set_filetype(e, r.type);
        }
        if (r.type == AE_IFLNK) archive_entry_set_symlink(e, r.link.c_str());
        if (r.type == AE_IFCHR) archive_entry_set_rdev(e, 0x0103);
        if (r.sparse >= 0) {
            archive_entry_set_size(e, r.sparse);
            archive_entry_sparse_add_entry(e, r.sparse - static_cast<std::int64_t>(r.data.size()),
                                           static_cast<std::int64_t>(r.data.size()));
        } else {
            archive_entry_set_size(e, r.type == AE_IFREG ? static_cast<std::int64_t>(r.data.size()) : 0);
        }
        EXPECT_EQ(archive_write_header(a, e), ARCHIVE_OK) << r.name << ": " << archive_error_string(a);
        if (!r.data.empty()) archive_write_data(a, r.data.data(), r.data.size());
        archive_entry_free(e);
    }
    EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
    archive_write_free(a);
}

std::vector<RawEntry> RawTree(const std::vector<TreeFile>& tree) {
    std::vector<RawEntry> raw;
    for (const TreeFile& f : tree) raw.push_back({f.name, f.bytes});
    return raw;
}

std::string ReadStream(IZipStream& s) {
    std::string out, buffer(1 << 16, '\0');
    while (!s.IsEof()) out.append(buffer.data(), s.Read(buffer.data(), buffer.size()));
    return out;
}

// A UMOD package of the files, made by our writer.
std::string MakeUmod(const std::vector<TreeFile>& tree) {
    CZipStreamUmod umod;
    for (const TreeFile& f : tree)
        umod.AddMemory(f.bytes.data(), static_cast<std::int64_t>(f.bytes.size()), f.name, 0);
    return ReadStream(umod);
}

// A UMOD package of the files as named, however odd the names (our writer
// refuses what the installer would not read).
std::string RawUmod(const std::vector<TreeFile>& files) {
    const auto le32 = [](std::uint32_t v) {
        std::string b(4, '\0');
        for (int i = 0; i < 4; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
        return b;
    };
    std::string data, dir(1, static_cast<char>(files.size()));  // counts and lengths below 64
    for (const TreeFile& f : files) {
        dir += static_cast<char>(f.name.size() + 1) + f.name + std::string(1, '\0') +
               le32(static_cast<std::uint32_t>(data.size())) +
               le32(static_cast<std::uint32_t>(f.bytes.size())) + le32(0);
        data += f.bytes;
    }
    const std::string body = data + dir;
    return body + le32(CUmodReader::kMagic) + le32(static_cast<std::uint32_t>(data.size())) +
           le32(static_cast<std::uint32_t>(body.size() + 20)) + le32(1) +
           le32(testsupport::InstallerCrc(body));
}

}  // namespace

// Each of our writers, and libarchive's for the formats we do not write:
// unpacked, the tree comes back byte for byte.
TEST(ArchiveRead, RoundTripsEveryFormat) {
    TempDir dir;
    const std::vector<TreeFile> tree = archivetest::MakeTree(dir / "tree");
    const auto expected = AsMap(tree);

    const auto ourZip = [&](const fs::path& path) {
        CZip zip;
        for (const TreeFile& f : tree) zip.AddFile(CZipFlags(6), (dir / "tree" / f.name).string(), f.name);
        zip.Save(path.string(), nullptr);
    };
    const auto ourTar = [&](const fs::path& path, bool gzip) {
        CTarFile_l entries;
        for (const TreeFile& f : tree) entries.emplace_back((dir / "tree" / f.name).string(), f.name);
        gzip ? CTar(entries).SaveGzip(path.string(), nullptr) : CTar(entries).SaveTar(path.string(), nullptr);
    };
    const auto rawOf = [&](const char* format, const char* filter, const char* options = nullptr) {
        return [=, &tree](const fs::path& path) { WriteRaw(path, format, filter, RawTree(tree), options); };
    };
    const struct {
        const char* file;
        const char* format;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {"ours.zip", "ZIP", ourZip},
        {"ours.tar", "TAR", [&](const fs::path& p) { ourTar(p, false); }},
        {"ours.tar.gz", "TAR+gzip", [&](const fs::path& p) { ourTar(p, true); }},
        {"ours.umod", "UMOD", [&](const fs::path& p) { WriteFile(p, MakeUmod(tree)); }},
        {"zip64.zip", "ZIP", rawOf("zip", "", "zip:zip64")},
        {"seven.7z", "7z", rawOf("7zip", "")},
        {"pax.tar.bz2", "TAR+bzip2", rawOf("pax", "bzip2")},
        {"ustar.tar.xz", "TAR+xz", rawOf("ustar", "xz")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path archive = dir / c.file;
        c.make(archive);
        const fs::path out = dir / (std::string(c.file) + ".out");
        const SArchiveReport report = ExtractArchive(archive.string(), out.string());
        EXPECT_EQ(report.format, c.format);
        EXPECT_EQ(report.RefusedCount(), 0u);
        EXPECT_EQ(FilesUnder(out), expected);
    }
}

// A UMOD package the way the UMOD release writes it, inside a ZIP or a gzip
// file: the package's files are unpacked in its place.
TEST(ArchiveRead, OpensUmodInsideZipAndGzip) {
    TempDir dir;
    const std::vector<TreeFile> tree = {{"System/Manifest.ini", "[Setup]\r\n"},
                                        {"Maps/DM-Foo.unr", "map bytes"}};
    const std::string umod = MakeUmod(tree);
    CZip zip;
    zip.AddMemory(CZipFlags(9), umod.data(), umod.size(), "Foo.umod");
    zip.Save((dir / "Foo.umod.zip").string(), nullptr);
    WriteRaw(dir / "Foo.umod.gz", "raw", "gzip", {{"data", umod}});

    for (const char* name : {"Foo.umod.zip", "Foo.umod.gz"}) {
        SCOPED_TRACE(name);
        const fs::path out = dir / (std::string(name) + ".out");
        const SArchiveReport report = ExtractArchive((dir / name).string(), out.string());
        EXPECT_EQ(FilesUnder(out), AsMap(tree));
        ASSERT_EQ(report.items.size(), 3u);
        EXPECT_EQ(report.items[0].name, "Foo.umod");
        EXPECT_EQ(report.items[1].container, "Foo.umod");
        EXPECT_EQ(report.items[2].path, "Maps/DM-Foo.unr");
    }
    // Held in a temporary file when larger than the memory limit: the same.
    SArchiveLimits small;
    small.memory = 16;
    ExtractArchive((dir / "Foo.umod.zip").string(), (dir / "spilled").string(), {}, small);
    EXPECT_EQ(FilesUnder(dir / "spilled"), AsMap(tree));

    // A package in a folder of the archive unpacks into that folder.
    CZip deeper;
    deeper.AddMemory(CZipFlags(9), umod.data(), umod.size(), "Extra/Foo.umod");
    deeper.Save((dir / "deeper.zip").string(), nullptr);
    const SArchiveReport report = ExtractArchive((dir / "deeper.zip").string(), (dir / "deeper").string());
    EXPECT_EQ(report.items[1].name, "System/Manifest.ini");
    EXPECT_EQ(report.items[1].path, "Extra/System/Manifest.ini");
    EXPECT_EQ(FilesUnder(dir / "deeper").count("Extra/Maps/DM-Foo.unr"), 1u);
}

// The real UMOD of the corpus, made by the games' own tools, gives the files
// the installer would install.
TEST(ArchiveRead, RealUmodFromCorpus) {
    MODCRATE_REQUIRE_CORPUS(corpus);
    const fs::path path = corpus / "umod" / "DropStuff.umod";
    std::string problem;
    const auto files = testsupport::ReadUmod(ReadFile(path), &problem);
    ASSERT_EQ(problem, "");
    CUmodReader reader(CArchiveSpool::OpenFile(path.string()));
    ASSERT_EQ(reader.GetDirectory().size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        EXPECT_EQ(reader.GetDirectory()[i].name, files[i].name);
        EXPECT_EQ(reader.GetDirectory()[i].flags, files[i].flags);
    }
    TempDir dir;
    ExtractArchive(path.string(), (dir / "out").string());
    const auto unpacked = FilesUnder(dir / "out");
    ASSERT_EQ(unpacked.size(), files.size());
    for (const auto& f : files) {
        std::string name = f.name;
        std::replace(name.begin(), name.end(), '\\', '/');
        EXPECT_EQ(unpacked.at(name), f.data) << name;
    }
}

// Entries that would land outside the folder, or that are not plain files,
// are refused one by one; the rest is unpacked and nothing appears beside
// the target.
TEST(ArchiveRead, RefusesHostileEntries) {
    TempDir dir;
    const struct {
        RawEntry entry;
        const char* note;  // beginning of the refusal
    } cases[] = {
        {{"../climb.txt", "x"}, "Name leads out"},
        {{"Maps/../../climb2.txt", "x"}, "Name leads out"},
        {{"..\\climb3.txt", "x"}, "Name leads out"},
        {{"/tmp/absolute.txt", "x"}, "Absolute name"},
        {{"C:\\Windows\\absolute.txt", "x"}, "Absolute name"},
        {{"link", "", AE_IFLNK, "/etc/passwd"}, "Link to /etc/passwd"},
        {{"Maps/hard", "", 0, "ok.txt"}, "Hard link to ok.txt"},
        {{"tty", "", AE_IFCHR}, "Device"},
        {{"pipe", "", AE_IFIFO}, "Pipe"},
        {{"OK.TXT", "second"}, "Duplicate name"},
        {{"ok.txt/inner", "x"}, "A file of that name"},
        {{".", "x"}, "Empty name"},
        {{"Help/line\nbreak.txt", "x"}, "Control character in the name"},
        {{"esc\x1b[2J.txt", "x"}, "Control character in the name"},
    };
    std::vector<RawEntry> entries = {{"ok.txt", "fine"}, {"./Maps/DM-Ok.unr", "map"}};
    for (const auto& c : cases) entries.push_back(c.entry);
    const fs::path archive = dir / "hostile.tar";
    WriteRaw(archive, "pax", "", entries);

    const fs::path out = dir / "target" / "out";
    const SArchiveReport report = ExtractArchive(archive.string(), out.string());
    EXPECT_EQ(FilesUnder(out),
              (std::map<std::string, std::string>{{"ok.txt", "fine"}, {"Maps/DM-Ok.unr", "map"}}));
    EXPECT_EQ(FilesUnder(dir / "target").size(), 2u);
    EXPECT_FALSE(fs::exists("/tmp/absolute.txt") && ReadFile("/tmp/absolute.txt") == "x");
    std::map<std::string, std::string> notes;
    for (const SArchiveItem& item : report.items)
        if (item.refused) notes[item.name] = item.note;
    ASSERT_EQ(notes.size(), std::size(cases));
    for (const auto& c : cases)
        EXPECT_EQ(notes[c.entry.name].rfind(c.note, 0), 0u) << c.entry.name << ": " << notes[c.entry.name];
}

// Archive-wide faults fail the whole unpacking, and the target gets none of
// the archive's files: a gigabyte of zeros in a few kilobytes, a truncated
// archive, a file in the way.
TEST(ArchiveRead, FailsWholeArchiveWithoutLeavingFiles) {
    TempDir dir;
    const std::string noise = testsupport::NoiseBytes(300000);
    WriteRaw(dir / "bomb.tar.gz", "pax", "gzip",
             {{"first.txt", "before the bomb"}, {"zeros.bin", "end", AE_IFREG, "", std::int64_t{1} << 30}});
    ASSERT_LT(fs::file_size(dir / "bomb.tar.gz"), 8192u);
    WriteRaw(dir / "whole.zip", "zip", "", {{"a.txt", "first"}, {"noise.bin", noise}});
    const std::string whole = ReadFile(dir / "whole.zip");
    WriteFile(dir / "truncated.zip", whole.substr(0, whole.size() / 2));
    WriteRaw(dir / "whole.7z", "7zip", "", {{"a.txt", "first"}, {"noise.bin", noise}});
    const std::string seven = ReadFile(dir / "whole.7z");
    WriteFile(dir / "truncated.7z", seven.substr(0, seven.size() - 100));
    WriteFile(dir / "garbage.zip", "this is no archive at all");
    // The end record alone, claiming three entries; the whole archive with
    // its end record claiming five; cut inside its central directory.
    WriteFile(dir / "bogus.zip", std::string("PK\x05\x06\0\0\0\0\x03\0\x03\0", 12) + std::string(10, '\0'));
    std::string lying = whole;
    lying[lying.size() - 22 + 8] = lying[lying.size() - 22 + 10] = 5;
    WriteFile(dir / "lying.zip", lying);
    WriteFile(dir / "cut.zip", whole.substr(0, whole.size() - 40));
    {
        CGzipFile zeros((dir / "zeros.gz").string(), 6);
        const std::string block(10240, '\0');
        zeros.Write(block.data(), block.size());
        zeros.Close();
    }

    const struct {
        const char* archive;
        const char* error;
    } cases[] = {
        {"bomb.tar.gz", "Unpacks to more than 1000 times its size (a decompression bomb)"},
        {"truncated.zip", ""},
        {"truncated.7z", ""},
        {"garbage.zip", "Not an archive of a known kind"},
        {"bogus.zip", ""},
        {"lying.zip", "Damaged ZIP archive: its central directory lists 5 entries, it holds 2"},
        {"cut.zip", ""},
        {"zeros.gz", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const fs::path out = dir / (std::string(c.archive) + ".out");
        const std::string error = ErrorOf([&] { ExtractArchive((dir / c.archive).string(), out.string()); });
        EXPECT_EQ(error.rfind((dir / c.archive).string() + " : ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(out));  // as it was
        for (const auto& e : fs::directory_iterator(dir.Path()))
            EXPECT_EQ(e.path().filename().string().find(".modcrate-unpack-"), std::string::npos) << e.path();
    }

    // A file already in the target is kept, and nothing else moves in.
    WriteFile(dir / "busy" / "noise.bin", "mine");
    EXPECT_EQ(ErrorOf([&] { ExtractArchive((dir / "whole.zip").string(), (dir / "busy").string()); }),
              (dir / "busy" / "noise.bin").string() + " : File exists");
    EXPECT_EQ(FilesUnder(dir / "busy"), (std::map<std::string, std::string>{{"noise.bin", "mine"}}));
}

// A UMOD whose directory lies is refused before any of it is unpacked. The
// checksum is made right again after each change, so that the directory
// checks themselves are what refuse it.
TEST(ArchiveRead, RefusesLyingUmodDirectory) {
    const std::string good =
        MakeUmod({{"System/A.u", std::string(100, 'a')}, {"Maps/B.unr", std::string(50, 'b')}});
    // Layout: 150 data bytes, the count at 150, entry A at 151 ("System/A.u"
    // with its zero byte: length byte 11), entry B after it.
    const std::size_t entryA = 151, fieldsA = entryA + 1 + 11, entryB = fieldsA + 12,
                      fieldsB = entryB + 1 + 11;
    const auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
    };
    const auto resign = [&](std::string s) {
        put32(s, s.size() - 4, testsupport::InstallerCrc(std::string_view(s).substr(0, s.size() - 20)));
        return s;
    };
    const struct {
        const char* what;
        std::function<std::string()> make;
        const char* error;
    } cases[] = {
        {"size past the data",
         [&] {
             std::string s = good;
             put32(s, fieldsB + 4, 51);
             return resign(s);
         },
         "UMOD file outside the data: Maps/B.unr"},
        {"files sharing bytes",
         [&] {
             std::string s = good;
             put32(s, fieldsB, 60);
             return resign(s);
         },
         "UMOD files overlap"},
        {"huge entry count",
         [&] {
             std::string s = good;
             s[150] = 0x3F;
             return resign(s);
         },
         "Bad UMOD directory"},
        {"directory short of the trailer",
         [&] {
             std::string s = good;
             s[150] = 1;
             return resign(s);
         },
         "UMOD directory does not end at the trailer"},
        {"name running into the trailer",
         [&] {
             std::string s = good;
             s[entryB] = 60;
             return resign(s);
         },
         "Bad UMOD directory entry"},
        {"stated size",
         [&] {
             std::string s = good;
             put32(s, s.size() - 12, 5);
             return resign(s);
         },
         "UMOD size in the trailer differs"},
        {"checksum",
         [&] {
             std::string s = good;
             s[3] ^= 1;
             return s;
         },
         "UMOD checksum mismatch"},
        {"truncated", [&] { return good.substr(10); }, "UMOD size in the trailer differs"},
    };
    ASSERT_EQ(good[entryA], 11);
    ASSERT_EQ(good[entryB], 11);
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir / "lying.umod", c.make());
        const std::string error =
            ErrorOf([&] { ExtractArchive((dir / "lying.umod").string(), (dir / c.what).string()); });
        EXPECT_EQ(error.rfind((dir / "lying.umod").string() + " : " + c.error, 0), 0u) << error;
        EXPECT_TRUE(FilesUnder(dir / c.what).empty());
    }
}

// Names in any script: UTF-8 names of ZIP (flagged), 7z and pax come as
// they are; a ZIP name without the flag is Windows-1252, as the games' tools
// wrote it.
TEST(ArchiveRead, NamesOutsideAscii) {
    UseUtf8FileNames();
    TempDir dir;
    const std::string name = "Help/\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.txt";  // été €
    WriteRaw(dir / "utf8.7z", "7zip", "", {{name, "seven"}});
    WriteRaw(dir / "utf8.tar", "pax", "", {{name, "pax"}});
    CZip flagged;
    flagged.AddMemory(CZipFlags(6), "zip", 3, name);
    flagged.Save((dir / "utf8.zip").string(), nullptr);
    CZip legacy;
    legacy.AddMemory(CZipFlags(6), "old", 3, "Help/\xE9t\xE9 \x80.txt");
    legacy.Save((dir / "legacy.zip").string(), nullptr);
    const struct {
        const char* archive;
        const char* data;
    } cases[] = {{"utf8.7z", "seven"}, {"utf8.tar", "pax"}, {"utf8.zip", "zip"}, {"legacy.zip", "old"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        const fs::path out = dir / (std::string(c.archive) + ".out");
        const SArchiveReport report = ExtractArchive((dir / c.archive).string(), out.string());
        EXPECT_EQ(report.RefusedCount(), 0u);
        EXPECT_EQ(FilesUnder(out), (std::map<std::string, std::string>{{name, c.data}}));
    }
}

// Bounded work: an archive of more entries than the limit is refused before
// anything lands, however small its files; the UMOD inside a ZIP folder
// obeys the same name rules as one at the top.
TEST(ArchiveRead, EntryLimitAndNamesInsideUmod) {
    TempDir dir;
    std::vector<RawEntry> many;
    for (int i = 0; i < 12; ++i) many.push_back({"f" + std::to_string(i), ""});
    WriteRaw(dir / "many.7z", "7zip", "", many);
    SArchiveLimits limits;
    limits.entries = 10;
    EXPECT_EQ(
        ErrorOf([&] { ExtractArchive((dir / "many.7z").string(), (dir / "many").string(), {}, limits); }),
        (dir / "many.7z").string() + " : Holds more than 10 entries");
    EXPECT_FALSE(fs::exists(dir / "many"));

    const std::string umod = RawUmod({{"System\\Fine.u", "ok"}, {"\\x", "root"}, {"C:\\x", "drive"}});
    CZip zip;
    zip.AddMemory(CZipFlags(6), umod.data(), umod.size(), "Sub/Mod.umod");
    zip.Save((dir / "deep.zip").string(), nullptr);
    SArchiveReport report;
    ASSERT_EQ(ErrorOf([&] { report = ExtractArchive((dir / "deep.zip").string(), (dir / "deep").string()); }),
              "<no error>");
    EXPECT_EQ(FilesUnder(dir / "deep"), (std::map<std::string, std::string>{{"Sub/System/Fine.u", "ok"}}));
    EXPECT_EQ(report.RefusedCount(), 2u);
}

// Unpacked files keep the dates their entries state.
TEST(ArchiveRead, KeepsModificationTimes) {
    TempDir dir;
    struct archive* a = archive_write_new();
    archive_write_set_format_pax(a);
    ASSERT_EQ(archive_write_open_filename(a, (dir / "dated.tar").c_str()), ARCHIVE_OK);
    struct archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "Maps/DM-Old.unr");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    archive_entry_set_size(e, 3);
    archive_entry_set_mtime(e, 1000000000, 0);  // 2001
    archive_write_header(a, e);
    archive_write_data(a, "map", 3);
    archive_entry_free(e);
    archive_write_close(a);
    archive_write_free(a);
    ExtractArchive((dir / "dated.tar").string(), (dir / "out").string());
    struct stat st {};
    ASSERT_EQ(::stat((dir / "out/Maps/DM-Old.unr").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1000000000);
}

// All or nothing: a commit that fails at any file, or in what follows it
// (the saving of a project), leaves the target as it was; a second import
// of the same files into the folder fails instead of replacing the first's;
// a link inside the target is not followed.
TEST(ArchiveRead, CommitIsAllOrNothing) {
    TempDir dir;
    WriteRaw(dir / "rel.zip", "zip", "",
             {{"Maps/DM-A.unr", "map"}, {"Help/A.txt", "help"}, {"Extra/B.txt", "b"}});
    const std::string archive = (dir / "rel.zip").string();

    {  // the step after the moves fails: the new folder goes again
        CArchiveStaging staging(archive, (dir / "fresh").string());
        EXPECT_EQ(ErrorOf([&] { staging.Commit([] { throw CError("p.mcp", "No space left on device"); }); }),
                  "p.mcp : No space left on device");
        EXPECT_FALSE(fs::exists(dir / "fresh"));
    }
    {  // the same in a folder of the user's: only what was there stays
        WriteFile(dir / "mine" / "Maps" / "DM-Mine.unr", "mine");
        CArchiveStaging staging(archive, (dir / "mine").string());
        EXPECT_NE(ErrorOf([&] { staging.Commit([] { throw CError("x", "failed"); }); }), "<no error>");
        EXPECT_EQ(FilesUnder(dir / "mine"),
                  (std::map<std::string, std::string>{{"Maps/DM-Mine.unr", "mine"}}));
        EXPECT_FALSE(fs::exists(dir / "mine" / "Help"));
    }
    {  // two imports at once: the second finds the first's files and fails
        CArchiveStaging first(archive, (dir / "both").string());
        CArchiveStaging second(archive, (dir / "both").string());
        first.Commit();
        EXPECT_EQ(ErrorOf([&] { second.Commit(); }),
                  (dir / "both" / "Maps" / "DM-A.unr").string() + " : File exists");
        EXPECT_EQ(FilesUnder(dir / "both").size(), 3u);
    }
    {  // a subfolder that links elsewhere receives nothing
        fs::create_directories(dir / "elsewhere");
        fs::create_directories(dir / "linked");
        fs::create_directory_symlink(dir / "elsewhere", dir / "linked" / "Help");
        EXPECT_EQ(ErrorOf([&] { ExtractArchive(archive, (dir / "linked").string()); }),
                  (dir / "linked" / "Help").string() +
                      " : Not a folder (a link is not followed); nothing unpacked");
        EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
        EXPECT_FALSE(fs::exists(dir / "linked" / "Maps"));
    }
    {  // a signal, as the programs turn it into an exception from the progress
        struct SStop {};
        int calls = 0;
        const auto stop = [&](const std::string&, std::uint64_t, std::uint64_t) {
            if (++calls == 3) throw SStop{};
        };
        EXPECT_THROW(ExtractArchive(archive, (dir / "stopped").string(), stop), SStop);
        EXPECT_FALSE(fs::exists(dir / "stopped"));
    }
    // Nothing of the staging is left beside the targets.
    for (const auto& e : fs::directory_iterator(dir.Path()))
        EXPECT_EQ(e.path().filename().string().find(".modcrate-unpack-"), std::string::npos) << e.path();
}
