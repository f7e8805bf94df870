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
#include "CliText.h"
#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnObjectFlags.h"
#include "unreal/UnUtils.h"

namespace {

using nlohmann::json;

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
    return Cp1252ToUtf8(text);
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
    const char* label;
    json value;
};

std::vector<HeaderValue> HeaderValues(const CUnFile& file) {
    return {
        {"Package Version", file.GetVersion()},
        {"Licensee Mode", file.GetLicenseeMode()},
        {"Package Flags", Hex8(file.GetPackageFlags())},
        {"Allow Download", file.IsAllowDownload()},
        {"Client Optional", file.IsClientOptional()},
        {"Server Side Only", file.IsServerSideOnly()},
        {"Broken Links", file.IsBrokenLinks()},
        {"Unsecure", file.IsUnsecure()},
        {"Need", file.IsNeed()},
        {"Signature", Hex8(file.GetSignature())},
        {"GUID", file.GetGuid()},
        {"Name Count", file.GetNameCount()},
        {"Name Offset", file.GetNameOffset()},
        {"Export Count", file.GetExportCount()},
        {"Export Offset", file.GetExportOffset()},
        {"Import Count", file.GetImportCount()},
        {"Import Offset", file.GetImportOffset()},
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
    for (const HeaderValue& v : HeaderValues(package.GetFile())) header[v.label] = v.value;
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
    line("Author", Utf8(level->GetAuthor()));
    line("Title", Utf8(level->GetTitle()));
    line("Ideal Players", Utf8(level->GetIdealPlayers()));
    line("Enter Text", Utf8(level->GetEnterText()));
    line("Screenshots", std::to_string(level->GetScreenshotCount()));
}

void LevelJson(json& out, CUnUtils& package) {
    const std::optional<CUnLevelInfo> level = LevelOf(package);
    if (!level) return;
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

int RunInfo(CliContext& ctx) {
    CliArgs args(ctx.args, {"--json"});
    args.Expect(1);
    const bool asJson = args.Has("--json");
    int status = 0;
    json documents = json::array();
    for (const std::string& path : args.Positional()) {
        json document = {{"file", path}};
        try {
            CUnUtils package(path);
            if (asJson) {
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
            document = {{"file", path}, {"error", e.GetMessage()}};
            if (!asJson) ctx.err << "modcrate-cli info: " << CliErrorText(e.GetMessage()) << "\n";
        }
        if (asJson) documents.push_back(document);
    }
    // Paths and messages that are not UTF-8 get replacement characters.
    if (asJson) ctx.out << documents.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
    return status;
}

CliRegistrar reg{
    {"info", "[--json] FILE...",
     "Print a package's header, names, exports, imports, dependency packages and level information",
     "Control characters in the package's texts are shown as \\xNN. A FILE that\n"
     "cannot be read is reported and the others are still printed (exit\n"
     "status 1).\n"
     "\n"
     "Options:\n"
     "  --json  print an array with one object per FILE (texts as UTF-8; a FILE\n"
     "          that cannot be read gives {\"file\", \"error\"})\n",
     RunInfo}};

}  // namespace
