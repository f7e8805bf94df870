// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli info: what the Unreal pane shows of a package (header, names,
// exports, imports), the packages it depends on and, for a map, its level
// information, as text or JSON.
//
// Each view prints one side of an open package; a view added to kViews
// appears in both the text and the JSON output.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "Cli.h"
#include "CliStreams.h"
#include "CliText.h"
#include "foundation/Error.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnObjectFlags.h"
#include "unreal/UnUtils.h"

namespace {

// Keys in the order the documentation gives them (docs/json.md).
using json = nlohmann::ordered_json;

std::string Hex8(dword_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

const char* Bool(bool value) {
    return value ? "true" : "false";
}

// Package texts carry bytes of the games' Western code page.
std::string Utf8(const std::string& text) {
    return CliLatin1ToUtf8(text);
}

// The name of the object a reference points at (imports are negative,
// exports positive); "(none)" for 0.
std::string ObjectName(const CUnUtils& package, std::int32_t reference) {
    const CUnNameTable& names = package.GetNameTable();
    if (reference < 0)
        return names.GetName(static_cast<dword_t>(
            package.GetImportTable().GetImport(~static_cast<dword_t>(reference)).GetObjectName()));
    if (reference > 0)
        return names.GetName(static_cast<dword_t>(
            package.GetExportTable().GetExport(static_cast<dword_t>(reference) - 1).GetObjectName()));
    return "(none)";
}

std::string NameOf(const CUnUtils& package, std::int32_t index) {
    return package.GetNameTable().GetName(static_cast<dword_t>(index));
}

// --- Package: the seventeen header values ----------------------------------

struct HeaderValue {
    const char* label;  // in the text output
    const char* key;    // in the JSON output
    json value;
};

std::vector<HeaderValue> HeaderValues(const CUnFile& file) {
    return {
        {"Package Version", "packageVersion", file.GetVersion()},
        {"Licensee Mode", "licenseeMode", file.GetLicenseeMode()},
        {"Package Flags", "packageFlags", Hex8(file.GetPackageFlags())},
        {"Allow Download", "allowDownload", file.IsAllowDownload()},
        {"Client Optional", "clientOptional", file.IsClientOptional()},
        {"Server Side Only", "serverSideOnly", file.IsServerSideOnly()},
        {"Broken Links", "brokenLinks", file.IsBrokenLinks()},
        {"Unsecure", "unsecure", file.IsUnsecure()},
        {"Need", "need", file.IsNeed()},
        {"Signature", "signature", Hex8(file.GetSignature())},
        {"GUID", "guid", file.GetGuid()},
        {"Name Count", "nameCount", file.GetNameCount()},
        {"Name Offset", "nameOffset", file.GetNameOffset()},
        {"Export Count", "exportCount", file.GetExportCount()},
        {"Export Offset", "exportOffset", file.GetExportOffset()},
        {"Import Count", "importCount", file.GetImportCount()},
        {"Import Offset", "importOffset", file.GetImportOffset()},
    };
}

void PackageText(std::ostream& out, CUnUtils& package) {
    out << "Package\n";
    for (const HeaderValue& v : HeaderValues(package.GetFile())) {
        std::string text = v.value.is_string()    ? v.value.get<std::string>()
                           : v.value.is_boolean() ? Bool(v.value.get<bool>())
                                                  : v.value.dump();
        out << "  " << v.label << ": " << text << "\n";
    }
}

void PackageJson(json& out, CUnUtils& package) {
    json header = json::object();
    for (const HeaderValue& v : HeaderValues(package.GetFile())) header[v.key] = v.value;
    out["header"] = header;
}

// --- Names ---------------------------------------------------------------

// The two flag rows, each mark under its code: the 51 marks of row 1 and
// two blanks stand under the 50 characters of legend 1 and three blanks.
std::string FlagMarks(const CUnObjectFlags& flags) {
    std::string marks = flags.GetMarks(1);
    marks.append("  ").append(flags.GetMarks(2));
    return marks;
}
std::string FlagLegends() {
    std::string legends = CUnObjectFlags::kLegend1;
    legends.append("   ").append(CUnObjectFlags::kLegend2);
    return legends;
}

void NamesText(std::ostream& out, CUnUtils& package) {
    const CUnNameTable& names = package.GetNameTable();
    out << "Names (" << names.GetCount() << ")\n";
    char line[64];
    std::snprintf(line, sizeof line, "  %6s  %-32s  ", "Index", "Name");
    out << line << FlagLegends() << "\n";
    for (dword_t i = 0; i < names.GetCount(); ++i) {
        std::snprintf(line, sizeof line, "  %6u  ", i);
        std::string name = names.GetName(i);
        if (name.size() < 32) name.resize(32, ' ');
        std::string text = line + name + "  " + FlagMarks(names.GetFlags(i));
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << "\n";
    }
}

void NamesJson(json& out, CUnUtils& package) {
    const CUnNameTable& names = package.GetNameTable();
    json list = json::array();
    for (dword_t i = 0; i < names.GetCount(); ++i)
        list.push_back({{"name", Utf8(names.GetName(i))}, {"flags", Hex8(names.GetFlags(i).Get())}});
    out["names"] = list;
}

// --- Exports -------------------------------------------------------------

void ExportsText(std::ostream& out, CUnUtils& package) {
    const CUnExportTable& exports = package.GetExportTable();
    out << "Exports (" << exports.GetCount() << ")\n";
    out << "  Index  Name / Class / Super / Package / Flags / Serial Size / Serial Offset\n";
    for (dword_t i = 0; i < exports.GetCount(); ++i) {
        CUnExport e = exports.GetExport(i);
        char index[32];
        std::snprintf(index, sizeof index, "  %6u  ", i);
        // Names may be of any length: only the fixed-width fields go through printf.
        out << index << NameOf(package, e.GetObjectName()) << " / " << ObjectName(package, e.GetClass())
            << " / " << Hex8(static_cast<dword_t>(e.GetSuper())) << " / "
            << Hex8(static_cast<dword_t>(e.GetPackage())) << " / " << Hex8(e.GetFlags().Get()) << " / "
            << e.GetSerialSize() << " / " << e.GetSerialOffset() << "\n";
    }
}

void ExportsJson(json& out, CUnUtils& package) {
    const CUnExportTable& exports = package.GetExportTable();
    json list = json::array();
    for (dword_t i = 0; i < exports.GetCount(); ++i) {
        CUnExport e = exports.GetExport(i);
        list.push_back({{"name", Utf8(NameOf(package, e.GetObjectName()))},
                        {"class", Utf8(ObjectName(package, e.GetClass()))},
                        {"super", e.GetSuper()},
                        {"package", e.GetPackage()},
                        {"flags", Hex8(e.GetFlags().Get())},
                        {"serialSize", e.GetSerialSize()},
                        {"serialOffset", e.GetSerialOffset()}});
    }
    out["exports"] = list;
}

// --- Imports -------------------------------------------------------------

void ImportsText(std::ostream& out, CUnUtils& package) {
    const CUnImportTable& imports = package.GetImportTable();
    out << "Imports (" << imports.GetCount() << ")\n";
    out << "  Index  Class Package / Class Name / Package / Object Name\n";
    for (dword_t i = 0; i < imports.GetCount(); ++i) {
        CUnImport m = imports.GetImport(i);
        char index[32];
        std::snprintf(index, sizeof index, "  %6u  ", i);
        out << index << NameOf(package, m.GetClassPackage()) << " / " << NameOf(package, m.GetClassName())
            << " / " << ObjectName(package, m.GetPackage()) << " / " << NameOf(package, m.GetObjectName())
            << "\n";
    }
}

void ImportsJson(json& out, CUnUtils& package) {
    const CUnImportTable& imports = package.GetImportTable();
    json list = json::array();
    for (dword_t i = 0; i < imports.GetCount(); ++i) {
        CUnImport m = imports.GetImport(i);
        list.push_back({{"classPackage", Utf8(NameOf(package, m.GetClassPackage()))},
                        {"className", Utf8(NameOf(package, m.GetClassName()))},
                        {"package", Utf8(ObjectName(package, m.GetPackage()))},
                        {"objectName", Utf8(NameOf(package, m.GetObjectName()))}});
    }
    out["imports"] = list;
}

// --- Dependency packages -------------------------------------------------

void PackagesText(std::ostream& out, CUnUtils& package) {
    unr_package_tl packages = package.GetPackages();
    out << "Packages (" << packages.size() << ")\n";
    for (const unr_package_s& p : packages) out << "  " << p.name << "\n";
}

void PackagesJson(json& out, CUnUtils& package) {
    json list = json::array();
    for (const unr_package_s& p : package.GetPackages()) list.push_back(Utf8(p.name));
    out["packages"] = list;
}

// --- Level: what a map says about itself ----------------------------------

// The level information, or nothing for a package that has none.
std::optional<CUnLevelInfo> LevelOf(CUnUtils& package) {
    try {
        return std::optional<CUnLevelInfo>(std::in_place, package.GetFile(), package.GetNameTable(),
                                           package.GetExportTable(), package.GetImportTable());
    } catch (const CError&) {
        return std::nullopt;
    }
}

void LevelText(std::ostream& out, CUnUtils& package) {
    const std::optional<CUnLevelInfo> level = LevelOf(package);
    if (!level) return;
    const auto line = [&](const char* label, const std::string& value) {
        out << "  " << label << ":" << (value.empty() ? "" : " ") << value << "\n";
    };
    out << "Level\n";
    line("Author", level->GetAuthor());
    line("Title", level->GetTitle());
    line("Ideal Players", level->GetIdealPlayers());
    line("Enter Text", level->GetEnterText());
    line("Screenshots", std::to_string(level->GetScreenshotCount()));
}

void LevelJson(json& out, CUnUtils& package) {
    const std::optional<CUnLevelInfo> level = LevelOf(package);
    if (!level) {
        out["level"] = nullptr;
        return;
    }
    out["level"] = {{"author", Utf8(level->GetAuthor())},
                    {"title", Utf8(level->GetTitle())},
                    {"idealPlayers", Utf8(level->GetIdealPlayers())},
                    {"enterText", Utf8(level->GetEnterText())},
                    {"screenshots", level->GetScreenshotCount()}};
}

// --- Views, in output order ------------------------------------------------

struct InfoView {
    void (*text)(std::ostream&, CUnUtils&);
    void (*json)(json&, CUnUtils&);
};

constexpr InfoView kViews[] = {
    {PackageText, PackageJson}, {NamesText, NamesJson},       {ExportsText, ExportsJson},
    {ImportsText, ImportsJson}, {PackagesText, PackagesJson}, {LevelText, LevelJson},
};

// The keys of a file's JSON object besides "file"; all null when the file
// cannot be read.
constexpr const char* kJsonKeys[] = {"error", "header", "names", "exports", "imports", "packages", "level"};

int RunInfo(CliContext& ctx) {
    CliArgs args(ctx.args, {"--json"});
    args.Expect(1);
    const bool asJson = args.Has("--json");
    // "-" is a package on standard input, read from a copy (the reader seeks).
    std::optional<CliStandardInputCopy> standardInput;
    int status = 0;
    json documents = json::array();
    for (const std::string& path : args.Positional()) {
        json document = {{"file", path}};
        try {
            if (path == "-" && !standardInput) standardInput.emplace();
            CUnUtils package(path == "-" ? standardInput->Path() : path);
            if (asJson) {
                document["error"] = nullptr;
                for (const InfoView& view : kViews) view.json(document, package);
            } else {
                // Names come from the package: no control character reaches the terminal.
                std::ostringstream text;
                text << "== " << path << "\n";
                for (const InfoView& view : kViews) view.text(text, package);
                ctx.out << CliPrintableText(text.str());
            }
        } catch (const CError& e) {
            status = 1;
            const std::string message =
                path == "-" && standardInput
                    ? CliRenameInMessage(e.GetMessage(), standardInput->Path(), "standard input")
                    : e.GetMessage();
            for (const char* key : kJsonKeys) document[key] = nullptr;
            document["error"] = CliInnermostReason(message);
            if (!asJson) ctx.err << "modcrate-cli info: " << CliErrorText(message) << "\n";
        }
        if (asJson) documents.push_back(document);
    }
    // Paths and messages that are not UTF-8 get replacement characters.
    if (asJson) {
        const json output = {{"schemaVersion", kCliJsonSchemaVersion}, {"files", documents}};
        ctx.out << output.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    }
    return status;
}

CliRegistrar reg{
    {"info", "[--json] FILE...",
     "Print a package's header, names, exports, imports, dependency packages and level information",
     "Control characters in the package's texts are shown as \\xNN. A FILE that\n"
     "cannot be read is reported and the others are still printed (exit\n"
     "status 1). FILE \"-\" reads a package from standard input.\n"
     "\n"
     "Options:\n"
     "  --json  print {\"schemaVersion\": 1, \"files\": [...]} with one object per\n"
     "          FILE: texts as UTF-8, \"error\" the reason a FILE cannot be read\n"
     "          (the other keys null) or null; see docs/json.md\n",
     RunInfo}};

}  // namespace
