// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli show: a project as the program sees it (the defaults merged
// with the file): search paths, deny list, file types, inputs and settings.
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Cli.h"
#include "CliProject.h"
#include "CliSettings.h"
#include "CliText.h"
#include "foundation/Text.h"
#include "project/McDoc.h"

namespace {

// Prints a loaded project as a readable report. RunShow loads the document and walks its search
// paths, deny list, file types, inputs and settings in turn, handing the larger blocks to the
// Print functions, while the small helpers turn flags, choices and panes into words. These write
// raw project text into one string stream and leave the escaping to a single pass at the end of
// RunShow. New output has to go through that stream too, or it would skip the pass.
const char* Mark(bool select) {
    return select ? "[x]" : "[ ]";
}
const char* YesNo(bool flag) {
    return flag ? "yes" : "no";
}

// "n (caption)" for a choice setting (by its key); only the number when
// out of range.
std::string Choice(const CMcDoc& doc, const char* key) {
    // The lookup result is dereferenced without a test, so a key passed here must be spelled
    // exactly as in the settings table.
    const SCliSetting& setting = *CliFindSetting(key);
    const std::string text = setting.get(doc);
    // stoi throws on text that does not start with a number, so this helper suits only settings
    // whose stored text is one.
    const int value = std::stoi(text);
    // The bounds guard the caption lookup. With three captions a stored 2 prints with its caption,
    // while 3 or -1 prints as the bare number.
    if (value < 0 || value >= static_cast<int>(setting.captions.size())) return text;
    return text + " (" + setting.captions[value] + ")";
}

std::string PaneList(const CMcFileType& type) {
    // The index is the numeric value of EMcPane, so the captions must follow the order of that
    // enum. If kMcPaneCount grows without a new caption, the last entry is null, and appending
    // null to a string is undefined behaviour.
    static const char* const kCaptions[kMcPaneCount] = {"Unreal details", "Level Info", "Hexdump",
                                                        "Screenshot",     "Textures",   "Picture",
                                                        "Text",           "HTML",       "File details"};
    std::string list;
    for (int i = 0; i < kMcPaneCount; ++i) {
        if (!type.GetPane(static_cast<EMcPane>(i))) continue;
        // The separator goes in front of each entry but the first, so none is left over at the
        // end.
        if (!list.empty()) list += ", ";
        list += kCaptions[i];
    }
    return list.empty() ? "none" : list;
}

// A multi-line text, each line indented under its label.
void PrintLines(std::ostream& out, const char* label, const std::string& text) {
    out << "  " << label << ":";
    // An empty text is marked as such, so it cannot be mistaken for a text made of one blank line.
    if (text.empty()) {
        out << " (empty)\n";
        return;
    }
    out << "\n";
    for (std::string_view line : SplitLines(text)) out << "    | " << line << "\n";
}

// Names wrapped into lines of about 76 characters; inactive ones in brackets.
void PrintDenyList(std::ostream& out, const CMcString_l& list) {
    std::size_t active = 0;
    // The flag adds as 0 or 1, which counts the selected entries.
    for (const CMcString& entry : list) active += entry.GetSelect();
    out << "Deny list (" << list.size() << " entries, " << active << " active):\n";
    std::string line;
    for (const CMcString& entry : list) {
        std::string word = entry.GetSelect() ? entry.Get() : "(" + entry.Get() + ")";
        // The 1 is the joining space; the two-blank indent is not counted. With 70 characters on
        // the line a word of 5 still fits (76), while one of 6 starts a new line. The empty test
        // gives a word longer than 76 a line of its own without a blank line before it.
        if (!line.empty() && line.size() + 1 + word.size() > 76) {
            out << "  " << line << "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    // The loop writes a line only when the next word does not fit, so the last one is still
    // waiting here.
    if (!line.empty()) out << "  " << line << "\n";
}

void PrintFileTypes(std::ostream& out, const CMcFileType_l& types) {
    out << "File types (" << types.size() << ", in detection order):\n";
    for (const CMcFileType& type : types) {
        out << "  " << Mark(type.GetSelect()) << " " << type.GetName() << "\n";
        std::string search = YesNo(type.GetAutoSearch());
        if (!type.GetSuffixes().empty()) search += " (suffixes " + type.GetSuffixes() + ")";
        out << "      target dir:  " << type.GetTargetDir() << "\n"
            << "      auto search: " << search << "\n"
            << "      panes:       " << PaneList(type) << "\n";
        // The label stands in front of the first rule only; after that it is swapped for blanks,
        // which keep the later rules in the same column.
        const char* label = "      rules:       ";
        for (std::string_view line : SplitLines(type.GetRules())) {
            out << label << line << "\n";
            label = "                   ";
        }
    }
}

// "  label: value" with the values of a block in one column.
void PrintFields(std::ostream& out, const char* title,
                 const std::vector<std::pair<const char*, std::string>>& fields) {
    out << title << ":\n";
    for (const auto& [label, value] : fields) {
        std::string head = std::string("  ") + label + ":";
        out << head;
        // Values start at column 20: "  name:" has 7 characters and gets 13 blanks. A longer head
        // still gets one blank, and an empty value gets none, so no line ends in spaces.
        if (!value.empty()) out << std::string(head.size() < 20 ? 20 - head.size() : 1, ' ') << value;
        out << "\n";
    }
}

// Choices are fetched by their project file key so that the caption can be shown; other values
// come straight from the document. Texts of several lines go through PrintLines, because
// PrintFields would break its column at the first line feed.
void PrintSettings(std::ostream& out, const CMcDoc& doc) {
    PrintFields(out, "Zip",
                {{"path mode", Choice(doc, "ZipSettings.PathMode")},
                 {"compress mode", Choice(doc, "ZipSettings.CompressMode")}});
    PrintLines(out, "comment", doc.GetZipComment());
    PrintFields(out, "GZip",
                {{"path mode", Choice(doc, "GZipSettings.PathMode")},
                 {"compress mode", Choice(doc, "GZipSettings.CompressMode")}});
    PrintLines(out, "readme file", doc.GetGZipComment());
    PrintFields(out, "UMOD",
                {{"product name", doc.GetUmodProductName()},
                 {"product version", std::to_string(doc.GetUmodProductVer())},
                 {"setup title", doc.GetUmodSetupTitle()},
                 {"autoplay title", doc.GetUmodAutopTitle()},
                 {"type", Choice(doc, "UmodSettings.UmodType")},
                 {"archive", Choice(doc, "UmodSettings.UmodArchive")},
                 {"UT version", std::to_string(doc.GetUmodUtVer())},
                 {"UT2003 version", std::to_string(doc.GetUmodUt2k3Ver())}});
    PrintFields(out, "Readme",
                {{"name", doc.GetReadmeName()},
                 {"e-mail", doc.GetReadmeEmail()},
                 {"website", doc.GetReadmeWebsite()},
                 {"naming", Choice(doc, "ReadmeTemplate.Naming")},
                 {"file name", doc.GetReadmeFileName()},
                 {"html", YesNo(doc.GetReadmeHtml())}});
    PrintLines(out, "text", doc.GetReadmeText());
}

int RunShow(CliContext& ctx) {
    CliArgs args(ctx.args, {});
    args.Expect(1, 1);
    CMcDoc doc;
    CliLoadProject(doc, ctx, args.Positional()[0]);
    // Paths and names come from the project file: no control character
    // reaches the terminal.
    std::ostringstream out;
    out << "Project: " << doc.GetProjectFile().GetPath() << "\n";
    out << "Search paths (" << doc.GetPaths().size() << "):\n";
    for (const CMcString& path : doc.GetPaths())
        out << "  " << Mark(path.GetSelect()) << " " << path.Get() << "\n";
    PrintDenyList(out, doc.GetDenyList());
    PrintFileTypes(out, doc.GetFileTypes());
    out << "Inputs (" << doc.GetInputs().size() << "):\n";
    // The type and target folder are those held by the input itself, which need not equal the
    // folder of its file type.
    for (const CMcInput& input : doc.GetInputs())
        out << "  " << Mark(input.GetSelect()) << " " << input.GetFile().GetPath() << "\n"
            << "      type " << input.GetFileType().GetName() << ", target dir " << input.GetTargetDir()
            << "\n";
    PrintSettings(out, doc);
    // Unlike the output of get and readme, this is escaped for files and pipes too: the report is
    // meant for reading, not for feeding back.
    ctx.out << CliPrintableText(out.str());
    return 0;
}

CliRegistrar reg{{"show", "PROJECT.mcp", "Print a project merged with the defaults",
                  "Prints the search paths, the deny list, the file types, the inputs (check\n"
                  "mark, type, target folder) and the settings, as a command on this project\n"
                  "sees them: the default project beside the program merged with the file.\n"
                  "\"modcrate-cli get\" prints the settings by their keys.\n",
                  RunShow}};

}  // namespace
