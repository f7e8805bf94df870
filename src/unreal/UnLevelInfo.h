// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CUnLevelInfo: what a map says about itself in its LevelInfo object:
// author, title, enter text, ideal player count and screenshots.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "unreal/UnFile.h"
#include "unreal/UnTexture.h"

class CUnNameTable;
class CUnExportTable;
class CUnImportTable;
class CUnProperty;

class CUnLevelInfo {
public:
    // Whether the screenshots are decoded: only when a picture is wanted.
    enum class EScreenshots { kDecode, kSkip };

    // Screenshots decoded for one level take at most this many pixels plus
    // two for each byte of the file (as many as the densest texture format
    // holds); those beyond it are left out. A map cannot make memory grow
    // by naming many textures that share their data.
    static constexpr std::uint64_t kScreenshotPixelFloor = 4096 * 1024;

    // Reads the level information of an opened map; the file may be at any
    // position. Fails with "Missing level info" when the map has none.
    CUnLevelInfo(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                 const CUnImportTable& imports, EScreenshots screenshots = EScreenshots::kDecode);

    // The texts; empty when the map does not give them.
    const std::string& GetAuthor() const { return author_; }
    const std::string& GetTitle() const { return title_; }
    const std::string& GetEnterText() const { return enterText_ ? *enterText_ : kNoText; }
    const std::string& GetIdealPlayers() const { return idealPlayers_ ? *idealPlayers_ : kNoText; }

    std::uint16_t GetScreenshotCount() const { return static_cast<std::uint16_t>(screenshots_.size()); }
    // index below GetScreenshotCount(); the texture lives as long as this object.
    const CUnTexture& GetScreenshot(std::size_t index) const { return *screenshots_.at(index); }

private:
    struct Names;

    void Read(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
              const CUnImportTable& imports);
    // Positions the file at the LevelInfo's first property.
    void SetFileReader(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                       const CUnImportTable& imports);
    void SetMyAuthor(CUnProperty& property);
    void SetMyTitle(CUnProperty& property);
    void SetMyEnterText(CUnProperty& property);
    void SetMyDescription(CUnProperty& property);
    void SetMyIdealPlayers(CUnProperty& property);
    // Decodes the screenshot the property names; a failure leaves no
    // screenshots and is not passed on. The file position is kept.
    void SetMyScreenshot(CUnProperty& property, CUnFile& file, const CUnNameTable& names,
                         const CUnExportTable& exports, const CUnImportTable& imports);
    void ReadSequenceScreenshots(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                                 const CUnImportTable& imports);
    // Appends the texture of export reference; data decoded already is
    // shared, not decoded again.
    void AddScreenshot(std::int32_t reference, CUnFile& file, const CUnNameTable& names,
                       const CUnExportTable& exports, const CUnImportTable& imports);
    void ReleaseScreenshots();

    std::string author_;
    std::string title_;
    // An empty stored text is a text: it keeps a later description or
    // player range out.
    std::optional<std::string> enterText_;
    std::optional<std::string> idealPlayers_;
    // One entry per screenshot reference; references to the same data
    // share one decoded texture.
    std::vector<std::shared_ptr<const CUnTexture>> screenshots_;
    std::unordered_map<std::int64_t, std::shared_ptr<const CUnTexture>> decoded_;  // by data offset
    EScreenshots screenshotMode_ = EScreenshots::kDecode;
    std::uint64_t pixelsLeft_ = 0;  // of the screenshots' budget
    static inline const std::string kNoText;
};
