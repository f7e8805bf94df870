// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CMcFileType: what a file is and where it goes. An ordered list of types
// in the project decides each added file's type: the first selected type
// whose rules match the file wins.
//
// The rules are lines of terms such as "Suffix .ut2 & IsUnreal"; a file
// matches when one line has all its terms true.
#pragma once

#include "project/McList.h"
#include "project/McMemo.h"
#include "project/McString.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

class CWinIniFile;
class CWinIniSection;

// The preview panes a type offers, in the order of their project file keys.
enum class EMcPane {
    Unreal,
    Level,
    Hexdump,
    Screenshot,
    Textures,
    Picture,
    Text,
    Html,
    File,
};
inline constexpr int kMcPaneCount = 9;

class CMcFileType : public IMcList {
public:
    CMcFileType() = default;

    bool GetSelect() const override { return select_; }
    void SetSelect(bool select) override { select_ = select; }
    const std::string& GetName() const override { return name_.Get(); }

    void SetName(std::string_view name) { name_.Set(name); }
    const std::string& GetRules() const { return rules_.Get(); }
    void SetRules(std::string_view rules) { rules_.Set(rules); }
    const std::string& GetTargetDir() const { return targetDir_.Get(); }
    void SetTargetDir(std::string_view dir) { targetDir_.Set(dir); }
    bool GetAutoSearch() const { return autoSearch_; }
    void SetAutoSearch(bool on) { autoSearch_ = on; }
    const std::string& GetSuffixes() const { return suffixes_.Get(); }
    void SetSuffixes(std::string_view suffixes) { suffixes_.Set(suffixes); }

    bool GetPane(EMcPane pane) const { return panes_[static_cast<int>(pane)]; }
    void SetPane(EMcPane pane, bool on) { panes_[static_cast<int>(pane)] = on; }
    bool GetPaneUnreal() const { return GetPane(EMcPane::Unreal); }
    bool GetPaneLevel() const { return GetPane(EMcPane::Level); }
    bool GetPaneHexdump() const { return GetPane(EMcPane::Hexdump); }
    bool GetPaneScreenshot() const { return GetPane(EMcPane::Screenshot); }
    bool GetPaneTextures() const { return GetPane(EMcPane::Textures); }
    bool GetPanePicture() const { return GetPane(EMcPane::Picture); }
    bool GetPaneText() const { return GetPane(EMcPane::Text); }
    bool GetPaneHtml() const { return GetPane(EMcPane::Html); }
    bool GetPaneFile() const { return GetPane(EMcPane::File); }
    void SetPaneUnreal(bool on) { SetPane(EMcPane::Unreal, on); }
    void SetPaneLevel(bool on) { SetPane(EMcPane::Level, on); }
    void SetPaneHexdump(bool on) { SetPane(EMcPane::Hexdump, on); }
    void SetPaneScreenshot(bool on) { SetPane(EMcPane::Screenshot, on); }
    void SetPaneTextures(bool on) { SetPane(EMcPane::Textures, on); }
    void SetPanePicture(bool on) { SetPane(EMcPane::Picture, on); }
    void SetPaneText(bool on) { SetPane(EMcPane::Text, on); }
    void SetPaneHtml(bool on) { SetPane(EMcPane::Html, on); }
    void SetPaneFile(bool on) { SetPane(EMcPane::File, on); }

    // The project file key of a pane ("PaneUnreal", ...).
    static const char* PaneKey(EMcPane pane);

    // Same type: names equal ignoring case.
    bool IsSameType(std::string_view name) const;

    // Whether the rules accept the file at the path (false when it does
    // not exist). Defined with the rule evaluation (McFileTypeRules.cpp).
    bool Matches(const std::string& path) const;
    // One rule line against an existing file.
    static bool MatchesRuleLine(std::string_view line, const std::string& path);

    // Project file section: every field reset, then read from the section.
    void ReadIni(const CWinIniFile& ini, const std::string& section);
    // Appends Name, Rules, TargetDir, Suffixes, AutoSearch, the nine pane
    // keys and Select, in that order.
    void WriteIni(CWinIniSection& section) const;

    // Every field equal (names compared exactly).
    bool operator==(const CMcFileType& other) const {
        return name_ == other.name_ && rules_ == other.rules_ && targetDir_ == other.targetDir_ &&
               autoSearch_ == other.autoSearch_ && suffixes_ == other.suffixes_ && panes_ == other.panes_ &&
               select_ == other.select_;
    }

private:
    CMcString name_;
    CMcMemo rules_;
    CMcString targetDir_;
    bool autoSearch_ = false;
    CMcString suffixes_;
    std::array<bool, kMcPaneCount> panes_{};
    bool select_ = false;
};

using CMcFileType_l = std::vector<CMcFileType>;
