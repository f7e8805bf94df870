// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The archives written here must be accepted by independent readers, which
// must extract the very bytes and names of the source tree.
#include <gtest/gtest.h>

#include "ArchiveTestKit.h"
#include "archive/write/Tar.h"
#include "archive/write/Zip.h"

using testsupport::RunCommand;
using testsupport::ShellQuote;
using testsupport::TempDir;

namespace {

void RequirePeers(const std::vector<std::string>& programs) {
    for (const std::string& p : programs)
        if (!archivetest::HavePeer(p)) GTEST_FAIL() << p << " is not installed (tools/dev.sh installs it)";
}

// Runs a shell script; fails the test with its output unless it succeeds.
void RunScript(const std::string& script) {
    const auto r = RunCommand("set -e\n" + script);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
}

// Python check of every archive given: names and bytes equal the tree's.
const char* kPythonCompare = R"PY(
import os, sys, tarfile, zipfile
root, kind = sys.argv[1], sys.argv[2]
want = {}
for d, _, files in os.walk(root):
    for f in files:
        p = os.path.join(d, f)
        want[os.path.relpath(p, root)] = open(p, 'rb').read()
for archive in sys.argv[3:]:
    if kind == 'zip':
        z = zipfile.ZipFile(archive)
        assert z.testzip() is None, archive
        got = {i.filename: z.read(i) for i in z.infolist()}
        assert z.comment == b'Packed by the archive tests', z.comment
    else:
        t = tarfile.open(archive)
        got = {}
        for m in t.getmembers():
            assert m.isfile() and m.mode == 0o666, (archive, m.name, m.mode)
            data = t.extractfile(m).read()
            assert m.size == len(data)
            got[m.name] = data
    assert sorted(got) == sorted(want), (archive, sorted(got), sorted(want))
    for name in want:
        assert got[name] == want[name], (archive, name)
)PY";

}  // namespace

TEST(Peers, ZipAtEveryLevelToFileAndPipe) {
    RequirePeers({"unzip", "7z", "python3"});
    const archivetest::ScopedDeflateThreads threads(5);  // deflated in chunks on several threads
    TempDir dir;
    const auto tree = archivetest::MakeTree(dir / "tree");
    const std::string readme = archivetest::TextBytes(3000, 7);
    testsupport::WriteFile(dir / "tree" / "Help" / "Read me.txt", readme);
    std::string archives;
    for (int level = 0; level <= 9; ++level) {
        for (bool piped : {false, true}) {
            CZip zip;
            for (const auto& f : tree) zip.AddFile(CZipFlags(level), (dir / "tree" / f.name).string(), f.name);
            zip.AddMemory(CZipFlags(level), readme.data(), readme.size(), "Help/Read me.txt");
            zip.SetComment("Packed by the archive tests");
            const auto path = dir / ("level" + std::to_string(level) + (piped ? "-piped" : "") + ".zip");
            if (piped) {
                archivetest::CPipeStream pipe("cat > " + ShellQuote(path.string()));
                zip.Save(pipe, nullptr);
                ASSERT_EQ(pipe.Close(), 0);
            } else {
                zip.Save(path.string(), nullptr);
            }
            archives += " " + ShellQuote(path.string());
        }
    }
    // Each peer takes all archives in one run: the suite stays quick.
    const std::string treeDir = ShellQuote((dir / "tree").string());
    RunScript("cd " + ShellQuote(dir.Path().string()) +
              "\n"
              "unzip -tqq '*.zip' >/dev/null\n"
              "7z t -bso0 -bsp0 -an '-ai!*.zip'\n"
              "7z x -bso0 -bsp0 -an '-ai!*.zip' '-o7x/*'\n"
              "mkdir ux\n"
              "for a in *.zip; do unzip -qq \"$a\" -d \"ux/${a%.zip}\"; done\n"
              "for d in 7x/* ux/*; do diff -r \"$d\" " + treeDir + "; done\n"
              "test $(ls 7x | wc -l) = 20 && test $(ls ux | wc -l) = 20\n"
              "python3 -c " + ShellQuote(kPythonCompare) + " " + treeDir + " zip" + archives);
}

TEST(Peers, TarPlainAndGzip) {
    RequirePeers({"bsdtar", "gzip", "python3"});
    const archivetest::ScopedDeflateThreads threads(5);
    TempDir dir;
    const auto tree = archivetest::MakeTree(dir / "tree");
    const std::string readme = archivetest::TextBytes(1000, 8);
    testsupport::WriteFile(dir / "tree" / "Readme file.txt", readme);
    CTarFile_l entries;
    for (const auto& f : tree) entries.emplace_back((dir / "tree" / f.name).string(), f.name);
    entries.emplace_back(readme.data(), readme.size(), "Readme file.txt");
    CTar tar(entries);
    const std::string plain = (dir / "out.tar").string(), packed = (dir / "out.tar.gz").string();
    tar.SaveTar(plain, nullptr);
    tar.SaveGzip(packed, nullptr);

    std::string listing;  // the sizes and names bsdtar must show, in order
    for (const auto& f : tree) listing += std::to_string(f.bytes.size()) + " " + f.name + "\n";
    listing += "1000 Readme file.txt\n";
    const std::string treeDir = ShellQuote((dir / "tree").string());
    RunScript("cd " + ShellQuote(dir.Path().string()) + "\ngzip -t out.tar.gz\n"
              "for a in out.tar out.tar.gz; do\n"
              "  bsdtar -tvf \"$a\" | sed -E 's/^([^ ]+ +){4}([0-9]+) +[^ ]+ +[^ ]+ +[^ ]+ (.*)$/\\2 \\3/' > listing\n"
              "  printf %s " + ShellQuote(listing) + " | diff - listing\n"
              "  rm -rf x && mkdir x && bsdtar -xf \"$a\" -C x && diff -r x " + treeDir + "\n"
              "done\n"
              "python3 -c " + ShellQuote(kPythonCompare) + " " + treeDir + " tar out.tar out.tar.gz");
}
