// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli info: what the Unreal pane shows of a package (header, names,
// exports, imports), the packages it depends on and, for a map, its level
// information, as text or JSON.
//
// Each view prints one side of an open package; a view added to kViews
// appears in both the text and the JSON output.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "Cli.h"
#include "CliStreams.h"
#include "CliText.h"
#include "archive/uz/UzFile.h"
#include "foundation/CodePage.h"
#include "foundation/Error.h"
#include "foundation/Text.h"
#include "unreal/UnLevelInfo.h"
#include "unreal/UnObjectFlags.h"
#include "unreal/UnUtils.h"

namespace {

// Keys in the order the documentation gives them (docs/json.md).
using json = nlohmann::ordered_json;

// Writes an array of JSON documents piece by piece, laid out exactly as
// json::dump(2) lays out the whole: texts as UTF-8, bytes that are not
// UTF-8 replaced.
class CJsonWriter {
public:
    explicit CJsonWriter(std::ostream& out) : out_(out) {}

    // {"schemaVersion": N, "files": [ ... ]}
    void BeginDocuments() {
        Open('{');
        Member("schemaVersion", kCliJsonSchemaVersion);
        BeginArray("files");
    }
    void EndDocuments() {
        EndArray();
        Close('}');
        out_ << "\n";
    }
    void BeginObject() {
        Next();
        Open('{');
    }
    void EndObject() { Close('}'); }
    void Member(std::string_view key, const json& value) {
        Name(key);
        Put(value);
    }
    void BeginArray(std::string_view key) {
        Name(key);
        Open('[');
    }
    void Element(const json& value) {
        Next();
        Put(value);
    }
    void EndArray() { Close(']'); }

private:
    void Open(char bracket) {
        out_ << bracket;
        first_.push_back(true);
    }
    void Close(char bracket) {
        if (!first_.back()) out_ << "\n" << Indent(first_.size() - 1);
        first_.pop_back();
        out_ << bracket;
    }
    // Before a member or element: the separator and the indentation.
    void Next() {
        out_ << (first_.back() ? "\n" : ",\n") << Indent(first_.size());
        first_.back() = false;
    }
    void Name(std::string_view key) {
        Next();
        Put(std::string(key));
        out_ << ": ";
    }
    void Put(const json& value) {
        const std::string text = value.dump(2, ' ', false, json::error_handler_t::replace);
        const std::string indent = "\n" + Indent(first_.size());
        std::size_t from = 0;
        for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
            out_.write(text.data() + from, static_cast<std::streamsize>(at - from)) << indent;
        out_.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
    }
    static std::string Indent(std::size_t depth) { return std::string(2 * depth, ' '); }

    std::ostream& out_;
    std::vector<bool> first_;  // per open bracket: nothing written inside yet
};

// Text that passes to the terminal a batch of whole lines at a time, with
// control characters escaped (CliPrintableText).
class CPrintableOutput : public std::streambuf {
public:
    explicit CPrintableOutput(std::ostream& out) : out_(out) {}

protected:
    int_type overflow(int_type c) override {
        if (c != traits_type::eof()) {
            pending_.push_back(static_cast<char>(c));
            if (pending_.size() >= kBatch) PassLines();
        }
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* data, std::streamsize count) override {
        pending_.append(data, static_cast<std::size_t>(count));
        if (pending_.size() >= kBatch) PassLines();
        return count;
    }
    int sync() override {
        out_ << CliPrintableText(pending_);
        pending_.clear();
        return 0;
    }

private:
    static constexpr std::size_t kBatch = 1 << 16;
    void PassLines() {
        const std::size_t end = pending_.rfind('\n');
        if (end == std::string::npos) return;
        out_ << CliPrintableText(pending_.substr(0, end + 1));
        pending_.erase(0, end + 1);
    }

    std::ostream& out_;
    std::string pending_;
};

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
        return std::string(names.GetName(static_cast<dword_t>(
            package.GetImportTable().GetImport(~static_cast<dword_t>(reference)).GetObjectName())));
    if (reference > 0)
        return std::string(names.GetName(static_cast<dword_t>(
            package.GetExportTable().GetExport(static_cast<dword_t>(reference) - 1).GetObjectName())));
    return "(none)";
}

std::string NameOf(const CUnUtils& package, std::int32_t index) {
    return std::string(package.GetNameTable().GetName(static_cast<dword_t>(index)));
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

void PackageJson(CJsonWriter& out, CUnUtils& package) {
    json header = json::object();
    for (const HeaderValue& v : HeaderValues(package.GetFile())) header[v.key] = v.value;
    out.Member("header", header);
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
        std::string name(names.GetName(i));
        if (name.size() < 32) name.resize(32, ' ');
        std::string text = line + name + "  " + FlagMarks(names.GetFlags(i));
        text.erase(text.find_last_not_of(' ') + 1);
        out << text << "\n";
    }
}

void NamesJson(CJsonWriter& out, CUnUtils& package) {
    const CUnNameTable& names = package.GetNameTable();
    out.BeginArray("names");
    for (dword_t i = 0; i < names.GetCount(); ++i)
        out.Element(
            {{"name", Utf8(std::string(names.GetName(i)))}, {"flags", Hex8(names.GetFlags(i).Get())}});
    out.EndArray();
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

void ExportsJson(CJsonWriter& out, CUnUtils& package) {
    const CUnExportTable& exports = package.GetExportTable();
    out.BeginArray("exports");
    for (dword_t i = 0; i < exports.GetCount(); ++i) {
        CUnExport e = exports.GetExport(i);
        out.Element({{"name", Utf8(NameOf(package, e.GetObjectName()))},
                     {"class", Utf8(ObjectName(package, e.GetClass()))},
                     {"super", e.GetSuper()},
                     {"package", e.GetPackage()},
                     {"flags", Hex8(e.GetFlags().Get())},
                     {"serialSize", e.GetSerialSize()},
                     {"serialOffset", e.GetSerialOffset()}});
    }
    out.EndArray();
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

void ImportsJson(CJsonWriter& out, CUnUtils& package) {
    const CUnImportTable& imports = package.GetImportTable();
    out.BeginArray("imports");
    for (dword_t i = 0; i < imports.GetCount(); ++i) {
        CUnImport m = imports.GetImport(i);
        out.Element({{"classPackage", Utf8(NameOf(package, m.GetClassPackage()))},
                     {"className", Utf8(NameOf(package, m.GetClassName()))},
                     {"package", Utf8(ObjectName(package, m.GetPackage()))},
                     {"objectName", Utf8(NameOf(package, m.GetObjectName()))}});
    }
    out.EndArray();
}

// --- Dependency packages -------------------------------------------------

void PackagesText(std::ostream& out, CUnUtils& package) {
    unr_package_tl packages = package.GetPackages();
    out << "Packages (" << packages.size() << ")\n";
    for (const unr_package_s& p : packages) out << "  " << p.name << "\n";
}

void PackagesJson(CJsonWriter& out, CUnUtils& package) {
    out.BeginArray("packages");
    for (const unr_package_s& p : package.GetPackages()) out.Element(Utf8(p.name));
    out.EndArray();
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

void LevelJson(CJsonWriter& out, CUnUtils& package) {
    const std::optional<CUnLevelInfo> level = LevelOf(package);
    if (!level) {
        out.Member("level", nullptr);
        return;
    }
    out.Member("level", {{"author", Utf8(level->GetAuthor())},
                         {"title", Utf8(level->GetTitle())},
                         {"idealPlayers", Utf8(level->GetIdealPlayers())},
                         {"enterText", Utf8(level->GetEnterText())},
                         {"screenshots", level->GetScreenshotCount()}});
}

// --- Views, in output order ------------------------------------------------

struct InfoView {
    const char* key;  // of the view's member in the JSON output
    void (*text)(std::ostream&, CUnUtils&);
    void (*json)(CJsonWriter&, CUnUtils&);
    bool inSummary;  // shown with --summary
};

constexpr InfoView kViews[] = {
    {"header", PackageText, PackageJson, true},     {"names", NamesText, NamesJson, false},
    {"exports", ExportsText, ExportsJson, false},   {"imports", ImportsText, ImportsJson, false},
    {"packages", PackagesText, PackagesJson, true}, {"level", LevelText, LevelJson, true},
};

json RedirectJson(EUzFormat format, const CUzPackageReader& redirect) {
    return {{"format", UzExtension(format) + 1},
            {"signature", redirect.Header().signature},
            {"name", redirect.Header().name},
            {"size", redirect.Size()}};
}

int RunInfo(CliContext& ctx) {
    CliArgs args(ctx.args, {"--json", "--summary"}, {}, {kCliEveryPositional});
    args.Expect(1);
    const bool asJson = args.Has("--json");
    const bool summary = args.Has("--summary");
    const auto shown = [&](const InfoView& view) { return view.inSummary || !summary; };
    // "-" is a package on standard input, read from a copy (the reader seeks).
    std::optional<CliStandardInputCopy> standardInput;
    int status = 0;
    // Every table goes out as it is read, so that a package of millions of
    // entries takes no more memory for its output than for itself.
    CJsonWriter json(ctx.out);
    CPrintableOutput printable(ctx.out);
    std::ostream text(&printable);
    if (asJson) json.BeginDocuments();
    for (const std::string& path : args.Positional()) {
        const auto format = UzFormatOfName(path);
        std::shared_ptr<CUzPackageReader> redirect;
        std::unique_ptr<CUnUtils> package;
        std::optional<CError> error;
        try {
            if (path == "-" && !standardInput) standardInput.emplace();
            const std::string source = path == "-" ? standardInput->Path() : path;
            // A redirect file (.uz, .uz2) shows the package inside, of
            // which only what is shown is decoded (a whole .uz, which is
            // one stream, into a temporary file).
            if (format) {
                redirect = std::make_shared<CUzPackageReader>(source);
                package = std::make_unique<CUnUtils>(
                    source, SUnSource{redirect->Size(),
                                      [redirect](std::uint64_t offset, byte_t* data, std::size_t size) {
                                          return redirect->Read(offset, data, size);
                                      }});
            } else {
                package = std::make_unique<CUnUtils>(source);
            }
        } catch (const CError& e) {
            error = e;
        } catch (const std::bad_alloc&) {
            error = CError::File(path, "Out of memory");
        } catch (const std::exception& e) {
            error = CError::File(path, e.what());
        }
        if (!package) {
            status = 1;
            if (path == "-" && standardInput) error = error->Renamed(standardInput->Path(), "standard input");
            if (asJson) {
                json.BeginObject();
                json.Member("file", path);
                json.Member("error", CliInnermostReason(*error));
                for (const InfoView& view : kViews)
                    if (shown(view)) json.Member(view.key, nullptr);
                json.EndObject();
            } else {
                ctx.err << "modcrate-cli info: " << CliErrorText(*error) << "\n";
            }
            continue;
        }
        if (asJson) {
            // Members in the documented order (docs/json.md).
            json.BeginObject();
            json.Member("file", path);
            json.Member("error", nullptr);
            for (const InfoView& view : kViews)
                if (shown(view)) view.json(json, *package);
            if (redirect) json.Member("redirect", RedirectJson(*format, *redirect));
            json.EndObject();
        } else {
            // Names come from the package: no control character reaches the terminal.
            text << "== " << path << "\n";
            if (redirect) {
                text << "Redirect file: " << UzExtension(*format);
                if (redirect->Header().signature) text << ", signature " << redirect->Header().signature;
                text << ", holds " << redirect->Header().name << " (" << redirect->Size() << " bytes)\n";
            }
            for (const InfoView& view : kViews)
                if (shown(view)) view.text(text, *package);
            text.flush();
        }
    }
    if (asJson) json.EndDocuments();
    return status;
}

CliRegistrar reg{
    {"info", "[--json] [--summary] FILE...",
     "Print a package's header, names, exports, imports, dependency packages and level information",
     "Control characters in the package's texts are shown as \\xNN. A FILE that\n"
     "cannot be read is reported and the others are still printed (exit\n"
     "status 1). FILE \"-\" reads a package from standard input.\n"
     "\n"
     "Options:\n"
     "  --summary  only the header, the packages the file depends on and the\n"
     "             level information: no names, exports or imports\n"
     "  --json     print {\"schemaVersion\": 1, \"files\": [...]} with one object\n"
     "             per FILE: texts as UTF-8, \"error\" the reason a FILE cannot be\n"
     "             read (the other keys null) or null; see docs/json.md\n",
     RunInfo}};

}  // namespace
