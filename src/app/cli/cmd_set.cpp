// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli set and get: the settings of a project by their keys in the
// project file.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <utility>

#include "Cli.h"
#include "CliProject.h"
#include "CliSettings.h"
#include "CliText.h"
#include "foundation/Error.h"
#include "foundation/FileHandle.h"
#include "foundation/Text.h"
#include "project/McDoc.h"

namespace {

// More than any readme or comment needs; a larger source is a mistake.
constexpr std::size_t kMaxTextFile = 16 << 20;

// The whole of a file, or of standard input for "-".
std::string ReadText(const std::string& path) {
    // Only the exact path "-" means standard input; a file of that name can be given as "./-".
    const bool standardInput = path == "-";
    const std::string name = standardInput ? "standard input" : path;
    // Standard input is the program's to close, not this reader's.
    CFileHandle opened = standardInput ? CFileHandle() : CFileHandle::Open(path, "rb");
    std::FILE* const file = standardInput ? stdin : opened.get();
    if (!file) throw CError::System(name, errno);
    std::string text;
    char buffer[65536];
    // fread gives 0 both at the end and on an error, so the loop ends either way and ferror below
    // tells the two apart. An empty source gives an empty text.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) {
        text.append(buffer, n);
        // Tested after each block, so an endless source is stopped at most one buffer past the
        // limit. A text of exactly 16 MiB passes.
        if (text.size() > kMaxTextFile) throw CError(name, "Too large for a project text (16 MiB at most)");
    }
    // errno may still be 0 after a failed read; EIO then keeps the message from naming success as
    // the reason.
    if (std::ferror(file)) throw CError::System(name, errno ? errno : EIO);
    return text;
}

// A bad key or value: the reason, then the keys; exit status 2.
int Refuse(CliContext& ctx, const char* command, const std::string& problem) {
    ctx.err << "modcrate-cli " << command << ": " << CliPrintable(problem) << "\n" << CliSettingsList();
    return 2;
}

// Works in two passes: the first finds each key, reads each @ source and parses each value, and
// the second applies them all inside CliEditProject. A mistake in the last argument therefore
// leaves the project as it was.
int RunSet(CliContext& ctx) {
    const CliArgs args(ctx.args, {"--new"});
    args.Expect(2);
    std::vector<std::pair<const SCliSetting*, std::string>> changes;
    bool standardInputRead = false;
    for (std::size_t i = 1; i < args.Positional().size(); ++i) {
        const std::string& given = args.Positional()[i];
        // The first equals sign splits, so a value may hold more of them: "K=a=b" gives key "K"
        // and value "a=b", and "K=" gives an empty value.
        const std::size_t eq = given.find('=');
        const SCliSetting* setting = eq == std::string::npos ? nullptr : CliFindSetting(given.substr(0, eq));
        if (!setting) {
            return Refuse(ctx, "set",
                          eq == std::string::npos ? "'" + given + "': expected KEY=VALUE"
                                                  : "unknown key '" + given.substr(0, eq) + "'");
        }
        std::string value = given.substr(eq + 1);
        // Only settings of several lines read a leading @ as a source; for other kinds it is an
        // ordinary character of the value.
        if (setting->kind == ECliSettingKind::kLines && value.rfind('@', 0) == 0) {
            // Must be tested before the file case, or "@@TEXT" would be taken for a file named
            // "@TEXT". One @ is dropped and the rest is the value.
            if (value.rfind("@@", 0) == 0) {
                value.erase(0, 1);
            } else {
                // The exchange runs only for "@-" and returns the old flag, so the first use
                // passes and the second is refused. By then the stream has been read to its end
                // and would give an empty text.
                if (value == "@-" && std::exchange(standardInputRead, true))
                    return Refuse(ctx, "set", "standard input (@-) can give only one value");
                try {
                    value = ReadText(value.substr(1));
                } catch (const CError& e) {
                    // Nothing is written before every value has been read.
                    throw CError::Wrap(nullptr, e, "nothing was changed");
                }
            }
        }
        std::string problem;
        const std::optional<std::string> parsed = CliParseSetting(*setting, value, &problem);
        if (!parsed) return Refuse(ctx, "set", std::string(setting->key) + " " + problem);
        // Keeps the parsed form and not the typed one, so that the second pass has nothing left to
        // refuse on its own.
        changes.emplace_back(setting, *parsed);
    }
    // Changes are applied in the order given, so for a repeated key the later value is set last.
    return CliEditProject(ctx, args.Positional()[0], args.Has("--new"), [&](CMcDoc& doc) {
        for (const auto& [setting, value] : changes) setting->set(doc, value);
        return 0;
    });
}

// A value on one line: backslashes doubled, line feeds as \n, other
// control characters as \xNN.
std::string OneLine(const std::string& value) {
    std::string text;
    for (char c : value) {
        // Backslashes are doubled so that a line feed, shown as \n, differs from a backslash
        // followed by an n, shown as \\n. CliPrintable comes last because it would otherwise
        // escape the line feeds in its own way.
        if (c == '\\')
            text += "\\\\";
        else if (c == '\n')
            text += "\\n";
        else
            text += c;
    }
    return CliPrintable(text);
}

// Looks up every key before loading the project, so an unknown key is refused without reading the
// file. One key prints its bare value; none or several print KEY=VALUE lines.
int RunGet(CliContext& ctx) {
    const CliArgs args(ctx.args, {});
    args.Expect(1);
    std::vector<const SCliSetting*> wanted;
    for (std::size_t i = 1; i < args.Positional().size(); ++i) {
        const SCliSetting* setting = CliFindSetting(args.Positional()[i]);
        if (!setting) return Refuse(ctx, "get", "unknown key '" + args.Positional()[i] + "'");
        wanted.push_back(setting);
    }
    CMcDoc doc;
    CliLoadProject(doc, ctx, args.Positional()[0]);
    if (wanted.size() == 1) {
        const SCliSetting& setting = *wanted[0];
        std::string value = setting.get(doc);
        // A text of several lines gets no line feed added, so that piped output can be given back
        // to set unchanged.
        if (setting.kind != ECliSettingKind::kLines) value += "\n";
        // On a terminal the value is split first and each line escaped by itself, so its line
        // breaks stay while other control characters are made visible. A file or pipe gets the raw
        // value.
        if (::isatty(STDOUT_FILENO) == 1) {
            for (std::string_view line : SplitLines(value))
                ctx.out << CliPrintable(std::string(line)) << "\n";
        } else {
            ctx.out << value;
        }
        return 0;
    }
    // No key given means all settings, in the order of the table.
    if (wanted.empty())
        for (const SCliSetting& setting : CliSettings()) wanted.push_back(&setting);
    for (const SCliSetting* setting : wanted)
        ctx.out << setting->key << "=" << OneLine(setting->get(doc)) << "\n";
    return 0;
}

// A string built at start-up, as it ends with the list of settings. It must stay defined above
// setReg: objects in one file are initialised in order, and setReg takes its c_str() pointer,
// which also requires that the string is never changed.
const std::string kSetHelp =
    "Sets each KEY to VALUE and saves the project. KEY is the project file's\n"
    "section and key; a choice takes its number or its caption. A text of\n"
    "several lines (readme template, comments) comes from a file with @FILE, or\n"
    "from standard input with @-; @@TEXT stands for the text @TEXT. An unknown\n"
    "key or a value of the wrong kind changes nothing (exit status 2).\n"
    "\n"
    "Options:\n"
    "  --new  make the project from the defaults when it does not exist\n"
    "\n" +
    CliSettingsList();

const std::string kGetHelp =
    "Prints the settings as KEY=VALUE lines (backslashes doubled, line feeds as\n"
    "\\n, other control characters as \\xNN), all of them or the given keys.\n"
    "With one KEY, prints its value alone: a text of several lines exactly as\n"
    "stored (so that \"get P KEY > f\" and \"set P KEY=@f\" give it back), any\n"
    "other value on a line.\n"
    "\n" +
    CliSettingsList();

CliRegistrar setReg{
    {"set", "PROJECT.mcp KEY=VALUE... [--new]", "Change settings of a project", kSetHelp.c_str(), RunSet}};
CliRegistrar getReg{{"get", "PROJECT.mcp [KEY...]", "Print settings of a project", kGetHelp.c_str(), RunGet}};

}  // namespace
