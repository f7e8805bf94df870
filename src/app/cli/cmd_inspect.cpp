// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli inspect: what downloaded releases hold and what they lack,
// as text or JSON; many archives are inspected at once.
#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "Cli.h"
#include "CliGame.h"
#include "CliInterrupts.h"
#include "CliJson.h"
#include "CliText.h"
#include "foundation/CodePage.h"
#include "project/McArchiveInspect.h"

namespace {

using json = CliJson;

// Package texts carry bytes of the games' Western code page.
std::string Utf8(const std::string& text) {
    return Cp1252ToUtf8(text);
}

json EntryJson(const SMcInspectEntry& e) {
    const SArchiveItem& item = e.item;
    return {{"name", item.name},
            {"path", JsonTextOrNull(item.path)},
            {"container", JsonTextOrNull(item.container)},
            {"kind", ArchiveEntryKindName(item.kind)},
            {"size", item.size},
            {"fileType", JsonTextOrNull(e.fileType)},
            {"refused", item.refused},
            {"note", JsonTextOrNull(item.note)}};
}

json InspectionJson(const SMcInspection& r) {
    json entries = json::array(), packages = json::array(), maps = json::array(), findings = json::array();
    for (const SMcInspectEntry& e : r.entries) {
        entries.push_back(EntryJson(e));
        if (e.package) {
            json imports = json::array();
            for (const std::string& name : e.package->imports) imports.push_back(Utf8(name));
            packages.push_back({{"path", e.item.path},
                                {"version", e.package->version},
                                {"licensee", e.package->licensee},
                                {"imports", imports}});
        }
        if (e.level)
            maps.push_back({{"path", e.item.path},
                            {"title", Utf8(e.level->title)},
                            {"author", Utf8(e.level->author)},
                            {"idealPlayers", Utf8(e.level->idealPlayers)},
                            {"enterText", Utf8(e.level->enterText)},
                            {"screenshots", e.level->screenshots}});
    }
    for (const SMcInspectFinding& f : r.findings)
        findings.push_back({{"severity", f.severity},
                            {"kind", f.kind},
                            {"package", JsonTextOrNull(Utf8(f.package))},
                            {"entries", f.entries},
                            {"location", JsonTextOrNull(f.location)},
                            {"message", Utf8(f.message)},
                            {"userHasIt", f.userHasIt}});
    return {
        {"archive", r.archive},
        {"format", JsonTextOrNull(r.format)},
        {"error", JsonTextOrNull(r.error)},
        {"entries", entries},
        {"packages", packages},
        {"maps", maps},
        {"check", {{"passed", !r.HasErrors()}, {"game", JsonTextOrNull(r.game)}, {"findings", findings}}}};
}

std::string InspectionText(const SMcInspection& r) {
    std::ostringstream out;
    out << "== " << r.archive;
    if (r.error) {
        out << "\n  error: " << *r.error << "\n";
        return out.str();
    }
    out << " (" << r.format << ")\n";
    std::size_t width = 4;
    for (const SMcInspectEntry& e : r.entries)
        width = std::max(width, (e.item.path.empty() ? e.item.name : e.item.path).size());
    out << "Entries (" << r.entries.size() << ")\n";
    for (const SMcInspectEntry& e : r.entries) {
        std::string name = e.item.path.empty() ? e.item.name : e.item.path;
        name.resize(width, ' ');
        std::string size = std::to_string(e.item.size);
        if (size.size() < 10) size.insert(0, 10 - size.size(), ' ');
        out << "  " << name << "  " << size << "  ";
        if (e.item.refused)
            out << "refused: " << e.item.note;
        else
            out << e.fileType.value_or("(no file type)") << (e.item.note.empty() ? "" : "; " + e.item.note);
        out << "\n";
    }
    const auto packages = std::count_if(r.entries.begin(), r.entries.end(),
                                        [](const SMcInspectEntry& e) { return e.package.has_value(); });
    out << "Packages (" << packages << ")\n";
    for (const SMcInspectEntry& e : r.entries)
        if (e.package)
            out << "  " << e.item.path << "  version " << e.package->version << ", licensee "
                << e.package->licensee << "\n";
    for (const SMcInspectEntry& e : r.entries) {
        if (!e.level) continue;
        out << "Map " << e.item.path << "\n"
            << "  Title: " << e.level->title << "\n"
            << "  Author: " << e.level->author << "\n"
            << "  Ideal Players: " << e.level->idealPlayers << "\n"
            << "  Enter Text: " << e.level->enterText << "\n"
            << "  Screenshots: " << e.level->screenshots << "\n";
    }
    const auto errors = std::count_if(r.findings.begin(), r.findings.end(),
                                      [](const SMcInspectFinding& f) { return f.severity == "error"; });
    out << r.gameLine << "\n";
    out << "Release check: "
        << (errors == 0 ? std::string("passed")
                        : std::to_string(errors) + (errors == 1 ? " error" : " errors"))
        << "\n";
    for (const SMcInspectFinding& f : r.findings) {
        out << "  " << f.severity << ": " << f.message << "\n";
    }
    return out.str();
}

int RunInspect(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--json"}, {"--game"});
    args.Expect(1);
    const SMcGameKnowledge game = CliGame(ctx, args);
    SMcInspectOptions options;
    options.install = game.install;
    options.foundInstalls = game.found;
    const std::vector<std::string>& archives = args.Positional();
    std::vector<SMcInspection> results(archives.size());
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    // A signal ends every inspection between two pieces of an archive, so
    // that the scratch folders go before the program ends.
    const CliHoldInterrupts hold;
    const auto stopOnSignal = [](const std::string&, std::uint64_t, std::uint64_t) { CliCheckInterrupt(); };
    const auto work = [&] {
        try {
            for (std::size_t i; (i = next++) < archives.size();)
                results[i] = InspectArchive(archives[i], ctx.exePath.string(), options, stopOnSignal);
        } catch (const CliInterrupted&) {
            next = archives.size();
        } catch (...) {
            // Out of memory outside an inspection: passed on after the join.
            const std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
            next = archives.size();
        }
    };
    const std::size_t threads =
        std::min<std::size_t>(archives.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (std::thread& t : pool) t.join();
    CliCheckInterrupt();
    if (failure) std::rethrow_exception(failure);

    int status = 0;
    json documents = json::array();
    for (const SMcInspection& r : results) {
        if (r.HasErrors()) status = 1;
        if (args.Has("--json"))
            documents.push_back(InspectionJson(r));
        else
            ctx.out << CliPrintableText(InspectionText(r));
    }
    if (args.Has("--json")) {
        const json top = {{"schemaVersion", kCliJsonSchemaVersion}, {"archives", documents}};
        CliPrintJson(ctx.out, top);
    }
    return status;
}

const std::string kInspectHelp =
    std::string(
        "For each ARCHIVE (ZIP, 7z, RAR, TAR plain or with gzip, bzip2 or xz, a UMOD\n"
        "package, also inside a ZIP or gzip file): its entries with their sizes and\n"
        "the file types of the default project, the Unreal packages with their\n"
        "versions, the maps with their level information, the game the release\n"
        "is for, and the release check (see lint) as if the archive's files were\n"
        "the inputs of a project. A package that the files import and the\n"
        "archive lacks is missing, also when it is in the user's game folders (it\n"
        "is then marked \"the user has it\"): players may not have it. The game's\n"
        "own packages are never missing, but such a package in the archive is\n"
        "reported. Entries that would be refused on import are problems too, and\n"
        "a file outside the folder its type belongs in (a map not under Maps/) is\n"
        "a warning.\n"
        "\n"
        "The archives are unpacked into a private temporary folder, removed\n"
        "afterwards, also on SIGINT, SIGTERM or SIGHUP; several are inspected at\n"
        "once. The exit status is 1 when an archive cannot be read or any check\n"
        "finds a problem.\n"
        "\n"
        "Options:\n"
        "  --json      print {\"schemaVersion\": 1, \"archives\": [...]} with one\n"
        "              object per ARCHIVE: archive, format, error, entries,\n"
        "              packages, maps and check (passed, game, findings with\n"
        "              severity, kind, package, entries, location, message,\n"
        "              userHasIt); absent values are null\n") +
    kCliGameHelp;

CliRegistrar reg{{"inspect", "ARCHIVE... [--json] [--game DIR]",
                  "Show what releases hold and check them as releases", kInspectHelp.c_str(), RunInspect}};

}  // namespace
