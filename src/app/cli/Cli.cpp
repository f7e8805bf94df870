// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "Cli.h"

#include <algorithm>
#include <cstring>
#include <ostream>

namespace {
bool quietSummaries = false;

std::vector<CliCommand>& Table() {
    static std::vector<CliCommand> table;
    return table;
}
}  // namespace

void CliSetQuiet(bool quiet) {
    quietSummaries = quiet;
}

bool CliQuiet() {
    return quietSummaries;
}

std::ostream& CliSummary(CliContext& ctx) {
    // A stream without a buffer takes everything and writes nothing.
    static std::ostream nowhere(nullptr);
    return quietSummaries ? nowhere : ctx.out;
}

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
                 const std::set<std::string>& valueOptions, const std::set<std::size_t>& standardStreams) {
    const auto setValue = [&](const std::string& option, const std::string& value) {
        if (value == "-")
            throw CliUsageError(option +
                                " cannot be \"-\" (standard input or output); give a name (./- for one "
                                "called \"-\")");
        values_[option] = value;
    };
    bool onlyPositional = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyPositional || a.size() < 2 || a[0] != '-') {
            const std::size_t index = positional_.size();
            if (a == "-" && !standardStreams.count(index) && !standardStreams.count(kCliEveryPositional))
                throw CliUsageError("\"-\" is no file name here", std::nullopt, index);
            positional_.push_back(a);
        } else if (a == "--") {
            onlyPositional = true;
        } else if (flags.count(a)) {
            flags_.insert(a);
        } else if (auto eq = a.find('='); eq != std::string::npos && valueOptions.count(a.substr(0, eq))) {
            setValue(a.substr(0, eq), a.substr(eq + 1));
        } else if (valueOptions.count(a)) {
            if (i + 1 >= args.size()) throw CliUsageError("option " + a + " needs a value");
            setValue(a, args[++i]);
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
        "Usage: modcrate-cli [--verbose] [--quiet] [--no-progress] COMMAND [ARGS...]\n"
        "   or: modcrate-cli help [COMMAND] | COMMAND --help | --version\n"
        "\n"
        "Packs content for the Unreal-engine games into ZIP, TAR and UMOD releases,\n"
        "driven by a project file (.mcp), and inspects packages.\n"
        "\n"
        "Commands:\n";
    // A line per command and its usage (a long usage goes on over indented
    // lines), whose names shell completion reads; the summary after it, or
    // on lines of its own when the usage is long.
    constexpr std::size_t kSummaryColumn = 42;
    for (const CliCommand& c : CliRegistry::All()) {
        const std::string name = "  " + std::string(c.name) + " ";
        std::string head = name + Wrap(c.usage, name.size(), 4);
        head.pop_back();
        const std::size_t last = head.size() - (head.rfind('\n') + 1);  // the last line's width
        if (last + 2 > kSummaryColumn)
            head += "\n" + std::string(kSummaryColumn, ' ');
        else
            head.append(kSummaryColumn - last, ' ');
        text += head + Wrap(c.summary, kSummaryColumn, kSummaryColumn);
    }
    text +=
        "\n"
        "Run \"modcrate-cli help COMMAND\" for a command's arguments and options.\n"
        "\n"
        "Options of every command:\n"
        "  --verbose      with an error, print the whole chain of messages of the\n"
        "                 core (with the names of its functions), not just the\n"
        "                 innermost reason\n"
        "  -q, --quiet    leave out the summary lines of a written release (zip,\n"
        "                 gzip, umod, redirect); warnings and errors stay\n"
        "  --no-progress  draw no progress line, even on a terminal\n"
        "  -h, --help     the help of the program, or of the command it follows\n"
        "  -v, -V, --version\n"
        "                 print the program's version\n"
        "\n"
        "\"-\" stands for standard output as the OUT of zip, gzip and umod, and for\n"
        "standard input as the FILE of info, textures and screenshots and in\n"
        "\"set KEY=@-\"; any other argument \"-\" is refused (./- names a file \"-\").\n"
        "\n";
    return text + kExitStatus +
           "\n"
           "Environment:\n"
           "  WINEPREFIX  the Wine prefix whose registry names the installed games\n"
           "              (default ~/.wine); their folders are the search paths of a\n"
           "              new project\n"
           "  MODCRATE_THREADS\n"
           "              the number of threads that compress (zip, gzip, umod,\n"
           "              redirect); default: one per processor core\n";
}
