// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "Cli.h"

#include <algorithm>
#include <cstring>

namespace {
std::vector<CliCommand>& Table() {
    static std::vector<CliCommand> table;
    return table;
}
}  // namespace

void CliRegistry::Add(const CliCommand& command) {
    Table().push_back(command);
}

const CliCommand* CliRegistry::Find(const std::string& name) {
    for (const CliCommand& c : Table())
        if (name == c.name) return &c;
    return nullptr;
}

std::vector<CliCommand> CliRegistry::All() {
    std::vector<CliCommand> all = Table();
    std::sort(all.begin(), all.end(),
              [](const CliCommand& a, const CliCommand& b) { return std::strcmp(a.name, b.name) < 0; });
    return all;
}

CliArgs::CliArgs(const std::vector<std::string>& args, const std::set<std::string>& flags,
                 const std::set<std::string>& valueOptions) {
    bool onlyPositional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyPositional || a.size() < 2 || a[0] != '-') {
            positional_.push_back(a);
        } else if (a == "--") {
            onlyPositional = true;
        } else if (flags.count(a)) {
            flags_.insert(a);
        } else if (auto eq = a.find('='); eq != std::string::npos && valueOptions.count(a.substr(0, eq))) {
            values_[a.substr(0, eq)] = a.substr(eq + 1);
        } else if (valueOptions.count(a)) {
            if (i + 1 >= args.size()) throw CliUsageError("option " + a + " needs a value");
            values_[a] = args[++i];
        } else {
            throw CliUsageError("unknown option " + a);
        }
    }
}

std::optional<std::string> CliArgs::Value(const std::string& option) const {
    auto it = values_.find(option);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void CliArgs::Expect(std::size_t min, std::optional<std::size_t> max) const {
    if (positional_.size() < min) throw CliUsageError("missing argument", positional_.size());
    if (max && positional_.size() > *max) throw CliUsageError("too many arguments");
}

std::vector<std::string> CliUsageArguments(const std::string& usage) {
    std::vector<std::string> names;
    int depth = 0;
    bool optionValue = false;  // the word after an option names its value
    std::size_t pos = 0;
    while (pos < usage.size()) {
        const std::size_t end = std::min(usage.find(' ', pos), usage.size());
        const std::string word = usage.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        const bool opens = word[0] == '[';
        depth += static_cast<int>(std::count(word.begin(), word.end(), '[') -
                                  std::count(word.begin(), word.end(), ']'));
        if (opens || depth > 0 || word.back() == ']') continue;
        if (word.rfind("--", 0) == 0) {
            optionValue = true;
            continue;
        }
        if (!optionValue) names.push_back(word);
        optionValue = false;
    }
    return names;
}

namespace {

constexpr std::size_t kHelpWidth = 80;

// text in lines of at most kHelpWidth columns: the first line starts after
// first (already written by the caller, of firstWidth columns), the others
// with indent blanks. Words longer than a line stand alone.
std::string Wrap(const std::string& text, std::size_t firstWidth, std::size_t indent) {
    std::string out;
    std::size_t column = firstWidth;
    bool lineEmpty = true;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) continue;
        if (!lineEmpty && column + 1 + word.size() > kHelpWidth) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out + "\n";
}

constexpr const char* kExitStatus =
    "Exit status:\n"
    "  0    success\n"
    "  1    failure: an error, a refused argument, a missing package (deps)\n"
    "  2    a bad command line\n"
    "  130  interrupted by SIGINT (Ctrl-C); 143 by SIGTERM, 129 by SIGHUP\n";

}  // namespace

std::string CliCommandHelp(const CliCommand& command) {
    const std::string head = std::string("Usage: modcrate-cli ") + command.name + " ";
    std::string text = head + Wrap(command.usage, head.size(), head.size());
    text += "\n" + Wrap(std::string(command.summary) + ".", 0, 0);
    if (*command.help) text += "\n" + std::string(command.help);
    return text + "\n" + kExitStatus;
}

std::string CliProgramHelp() {
    std::string text =
        "Usage: modcrate-cli [--verbose] COMMAND [ARGS...]\n"
        "   or: modcrate-cli help [COMMAND] | COMMAND --help | --version\n"
        "\n"
        "Packs content for the Unreal-engine games into ZIP, TAR and UMOD releases,\n"
        "driven by a project file (.mcp), and inspects packages.\n"
        "\n"
        "Commands:\n";
    // One line per command and its usage, which shell completion reads; the
    // summary after it, or on lines of its own when the usage is long.
    constexpr std::size_t kSummaryColumn = 42;
    for (const CliCommand& c : CliRegistry::All()) {
        std::string head = "  " + std::string(c.name) + " " + c.usage;
        if (head.size() + 2 > kSummaryColumn)
            head += "\n" + std::string(kSummaryColumn, ' ');
        else
            head.resize(kSummaryColumn, ' ');
        text += head + Wrap(c.summary, kSummaryColumn, kSummaryColumn);
    }
    text +=
        "\n"
        "Run \"modcrate-cli help COMMAND\" for a command's arguments and options.\n"
        "\n"
        "Options of every command:\n"
        "  --verbose  with an error, print the whole chain of messages of the core\n"
        "             (with the names of its functions), not just the innermost reason\n"
        "\n"
        "\n";
    return text + kExitStatus +
           "\n"
           "Environment:\n"
           "  WINEPREFIX  the Wine prefix whose registry names the installed games\n"
           "              (default ~/.wine); their folders are the search paths of a\n"
           "              new project\n";
}
