// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "unreal/UnLevelInfo.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "unreal/UnExportTable.h"
#include "unreal/UnImportTable.h"
#include "unreal/UnMaterialSequence.h"
#include "unreal/UnNameTable.h"
#include "unreal/UnProperty.h"

namespace {

// The name index of an export's class: the object name of the import its
// class reference points at (nothing for a class inside the package).
dword_t ClassNameOf(const CUnExport& object, const CUnImportTable& imports) {
    return static_cast<dword_t>(imports.GetImport(~static_cast<dword_t>(object.GetClass())).GetObjectName());
}

CUnExport ExportOf(const CUnExportTable& exports, std::int32_t reference) {
    return exports.GetExport(static_cast<dword_t>(reference) - 1);
}

// The value's bytes up to its first zero byte (or its end); no text for an
// empty value. A stored empty text (a lone zero byte) is a text.
std::optional<std::string> TextOf(const CUnProperty& property) {
    const auto* data = reinterpret_cast<const char*>(property.GetData());
    const std::size_t length = property.GetLength();
    if (data == nullptr || length == 0) return std::nullopt;
    return std::string(data, std::find(data, data + length, '\0'));
}

// Runs body; CErrors pass unchanged and anything else becomes CError(where, "unknown").
template <class F>
void KeepErrors(const char* where, F&& body) {
    try {
        body();
    } catch (const CError&) {
        throw;
    } catch (...) {
        throw CError(where, "unknown");
    }
}

}  // namespace

struct CUnLevelInfo::Names {
    explicit Names(const CUnNameTable& names)
        : author(names.FindName("author")),
          title(names.FindName("title")),
          description(names.FindName("description")),
          enterText(names.FindName("levelentertext")),
          idealPlayers(names.FindName("idealplayercount")),
          screenshot(names.FindName("screenshot")),
          aiProfile(names.FindName("aiprofile")),
          summary(names.FindName("summary")),
          level(names.FindName("level")),
          playersMin(names.FindName("idealplayercountmin")),
          playersMax(names.FindName("idealplayercountmax")) {}
    dword_t author, title, description, enterText, idealPlayers, screenshot, aiProfile, summary, level,
        playersMin, playersMax;
};

CUnLevelInfo::CUnLevelInfo(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                           const CUnImportTable& imports, EScreenshots screenshots)
    : screenshotMode_(screenshots), pixelsLeft_(kScreenshotPixelFloor + 2 * file.GetSize()) {
    try {
        Read(file, names, exports, imports);
    } catch (const CError& e) {
        ReleaseScreenshots();
        throw CError::Wrap("CUnLevelInfo::CUnLevelInfo", e);
    } catch (...) {
        ReleaseScreenshots();
        throw CError("CUnLevelInfo::CUnLevelInfo", "unknown");
    }
}

void CUnLevelInfo::Read(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                        const CUnImportTable& imports) {
    const Names id(names);
    std::uint16_t playersMin = 0;
    std::uint16_t playersMax = 0;
    SetFileReader(file, names, exports, imports);
    for (;;) {
        CUnProperty property(file, names, imports, exports);
        const dword_t name = static_cast<dword_t>(property.GetNameIndex());
        if (name == id.author)
            SetMyAuthor(property);
        else if (name == id.title)
            SetMyTitle(property);
        else if (name == id.enterText)
            SetMyEnterText(property);
        else if (name == id.description)
            SetMyDescription(property);
        else if (name == id.idealPlayers)
            SetMyIdealPlayers(property);
        else if (name == id.screenshot && screenshotMode_ == EScreenshots::kDecode)
            SetMyScreenshot(property, file, names, exports, imports);
        else if (name == id.playersMin)
            playersMin = property.FetchWord();
        else if (name == id.playersMax)
            playersMax = property.FetchWord();

        // Where the properties a map describes itself with end, by engine
        // generation; a player range also ends them once its maximum is read.
        const std::uint16_t version = file.GetVersion();
        if (name == id.level || name == id.aiProfile || (name == id.summary && version > 100) ||
            (name == id.screenshot && version < 100) || playersMin < playersMax || property.IsNone(names))
            break;
    }
    if (!idealPlayers_ && playersMin < playersMax)
        idealPlayers_ = std::to_string(playersMin) + " - " + std::to_string(playersMax);
}

void CUnLevelInfo::SetFileReader(CUnFile& file, const CUnNameTable& names, const CUnExportTable& exports,
                                 const CUnImportTable& imports) {
    UnWrappedAll("CUnLevelInfo::SetFileReader", [&] {
        const dword_t levelInfo = names.FindName("LevelInfo");
        std::int64_t offset = 0;
        for (dword_t i = 0; i < exports.GetCount(); ++i) {
            const CUnExport object = exports.GetExport(i);
            if (ClassNameOf(object, imports) == levelInfo) {
                offset = object.GetSerialOffset();
                break;
            }
        }
        if (offset <= 0) throw CError(file.GetFileName(), "Missing level info");
        file.Seek(static_cast<dword_t>(offset));
        // The object's state frame comes before its properties.
        const std::int32_t node = file.ReadIndex();
        file.ReadIndex();
        file.Seek(static_cast<dword_t>(file.Tell() + 12));
        if (node != 0) file.ReadIndex();
    });
}

void CUnLevelInfo::SetMyAuthor(CUnProperty& property) {
    KeepErrors("CUnLevelInfo::SetMyAuthor", [&] { author_ = TextOf(property).value_or(""); });
}

void CUnLevelInfo::SetMyTitle(CUnProperty& property) {
    KeepErrors("CUnLevelInfo::SetMyTitle", [&] { title_ = TextOf(property).value_or(""); });
}

void CUnLevelInfo::SetMyEnterText(CUnProperty& property) {
    KeepErrors("CUnLevelInfo::SetMyEnterText", [&] { enterText_ = TextOf(property); });
}

void CUnLevelInfo::SetMyDescription(CUnProperty& property) {
    KeepErrors("CUnLevelInfo::SetMyDescription", [&] {
        if (!enterText_) enterText_ = TextOf(property);
    });
}

void CUnLevelInfo::SetMyIdealPlayers(CUnProperty& property) {
    KeepErrors("CUnLevelInfo::SetMyIdealPlayers", [&] { idealPlayers_ = TextOf(property); });
}

void CUnLevelInfo::SetMyScreenshot(CUnProperty& property, CUnFile& file, const CUnNameTable& names,
                                   const CUnExportTable& exports, const CUnImportTable& imports) {
    const std::uint64_t resume = file.Tell();
    try {
        property.Rewind();
        const std::int32_t reference = property.FetchWord();
        const dword_t className = ClassNameOf(ExportOf(exports, reference), imports);
        if (className == names.FindName("materialsequence")) {
            file.Seek(static_cast<dword_t>(ExportOf(exports, reference).GetSerialOffset()));
            ReadSequenceScreenshots(file, names, exports, imports);
        } else if (className == names.FindName("texture")) {
            AddScreenshot(reference, file, names, exports, imports);
        } else {
            ReleaseScreenshots();
        }
    } catch (...) {
        ReleaseScreenshots();
    }
    file.Seek(static_cast<dword_t>(resume));
}

void CUnLevelInfo::ReadSequenceScreenshots(CUnFile& file, const CUnNameTable& names,
                                           const CUnExportTable& exports, const CUnImportTable& imports) {
    const CUnMaterialSequence sequence(file, names, exports, imports);
    const dword_t texture = names.FindName("texture");
    std::vector<std::int32_t> distinct;
    std::unordered_set<std::int32_t> seen;  // beside the list, which keeps the sequence's order
    for (const material_sequence_s& item : sequence.GetItems()) {
        if (ClassNameOf(ExportOf(exports, item.material), imports) == texture &&
            seen.insert(item.material).second)
            distinct.push_back(item.material);
    }
    for (std::int32_t reference : distinct) AddScreenshot(reference, file, names, exports, imports);
}

void CUnLevelInfo::AddScreenshot(std::int32_t reference, CUnFile& file, const CUnNameTable& names,
                                 const CUnExportTable& exports, const CUnImportTable& imports) {
    // Each piece of data is decoded once and its pixels shared, so a file
    // cannot make memory grow by naming one stored texture many times.
    const std::int64_t offset = ExportOf(exports, reference).GetSerialOffset();
    auto found = decoded_.find(offset);
    if (found == decoded_.end()) {
        if (pixelsLeft_ == 0) return;
        file.Seek(static_cast<dword_t>(offset));
        auto texture = std::make_shared<const CUnTexture>(file, names, exports, imports);
        const std::uint64_t pixels =
            std::uint64_t{texture->GetPixmap().GetWidth()} * texture->GetPixmap().GetHeight();
        pixelsLeft_ -= std::min(pixels, pixelsLeft_);
        found = decoded_.emplace(offset, std::move(texture)).first;
    }
    screenshots_.push_back(found->second);
}

void CUnLevelInfo::ReleaseScreenshots() {
    screenshots_.clear();
    decoded_.clear();
}
