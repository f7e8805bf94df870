// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// A redirect file (.uz, .uz2) as an input of the Files tab: the panes show
// the package inside.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "FilesTestKit.h"
#include "archive/uz/UzFile.h"

using namespace filestest;

namespace {

std::string Compressed(const std::string& package, const char* name) {
    const UzView data(reinterpret_cast<const unsigned char*>(package.data()), package.size());
    const UzBytes bytes = UzFormatOfName(name) == EUzFormat::Uz
                              ? UzEncode(data, std::string(name).substr(0, std::string(name).rfind('.')), 1234)
                              : Uz2Encode(data);
    return std::string(bytes.begin(), bytes.end());
}

TEST(RedirectFiles, PanesShowThePackageInside) {
    FilesWindow files;
    files.Doc().AddFileType(AllPanesType());
    files.Add({files.Write("DM-Ann.unr.uz", Compressed(MapWithShots({40}, "Ann"), "DM-Ann.unr.uz")),
               files.Write("Walls.utx.uz2", Compressed(TexturesPackage({"Wall", "Floor"}), "Walls.utx.uz2")),
               files.Write("Broken.u.uz", "\xD2\x04\x00\x00")});
    files.Choose(0);
    files.Show("Level");
    EXPECT_EQ(files.Control<QLabel>("LevelAuthorPanel")->text(), "Ann");
    files.Show("Package");
    EXPECT_EQ(files.Control<QLabel>("PackagePackageVersionPanel")->text(), "128");
    files.Choose(1);
    EXPECT_EQ(files.Control<QLabel>("PackageSignaturePanel")->text(), "9E2A83C1");
    files.Show("Textures");
    EXPECT_EQ(files.Control<QComboBox>("TexturesComboBox")->count(), 2);
    // A broken one shows nothing.
    files.Choose(2);
    files.Show("Package");
    EXPECT_EQ(files.Control<QLabel>("PackageSignaturePanel")->text(), "");
}

}  // namespace
