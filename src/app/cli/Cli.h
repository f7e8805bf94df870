// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The command table of modcrate-cli and the small helpers its commands share.
//
// A command is a file cmd_<name>.cpp that defines a handler and registers
// it with a static CliRegistrar:
//
//   static int RunShow(CliContext& ctx) { ... }
//   static CliRegistrar reg{{"show", "PROJECT.mcp", "Print a project", "More text...", RunShow}};
//
// Exit status: 0 success, 1 failure, 2 a bad command line, 128 + the signal
// number when a signal interrupted the command.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The "schemaVersion" of every --json output (docs/json.md). It changes
// only when a key is removed, renamed or changes its kind; added keys keep it.
inline constexpr int kCliJsonSchemaVersion = 1;

struct CliContext {
    std::vector<std::string> args;  // the arguments after the command name
    std::ostream& out;
    std::ostream& err;
    std::filesystem::path exePath;  // this executable, for the default project
};

struct CliCommand {
    const char* name;
    const char* usage;    // arguments, as shown in the help
    const char* summary;  // one line
    const char* help;     // the command's own help: what it does, its options; lines of at most 78 columns
    int (*run)(CliContext&);
};

// --quiet: the summary lines of a written release are left out.
void CliSetQuiet(bool quiet);
bool CliQuiet();
// Where a command prints the summary of what it wrote: ctx.out, or nowhere
// with --quiet.
std::ostream& CliSummary(CliContext& ctx);

// The positional arguments named in a usage text, in order: the words that
// are neither in brackets nor options ("PROJECT.mcp OUT.zip [--force]"
// gives PROJECT.mcp and OUT.zip; "FILE --out DIR" gives FILE).
std::vector<std::string> CliUsageArguments(const std::string& usage);

// The help of one command, and the program's help, lines of at most 80 columns.
std::string CliCommandHelp(const CliCommand& command);
std::string CliProgramHelp();

class CliRegistry {
public:
    static void Add(const CliCommand& command);
    static const CliCommand* Find(const std::string& name);
    static std::vector<CliCommand> All();  // sorted by name
};

struct CliRegistrar {
    explicit CliRegistrar(const CliCommand& command) { CliRegistry::Add(command); }
};

// Thrown for a bad command line; main prints it with the usage and exits 2.
// missingArgument: the index of the first positional argument that is
// missing, which main names from the command's usage.
// standardStream: the index of a positional argument given as "-" where the
// command takes no standard stream, named likewise.
struct CliUsageError {
    explicit CliUsageError(std::string text, std::optional<std::size_t> missing = std::nullopt,
                           std::optional<std::size_t> stream = std::nullopt)
        : message(std::move(text)), missingArgument(missing), standardStream(stream) {}
    std::string message;
    std::optional<std::size_t> missingArgument;
    std::optional<std::size_t> standardStream;
};

// For CliArgs: the positional arguments that may be "-" (standard input or
// output); kCliEveryPositional stands for all of them.
inline constexpr std::size_t kCliEveryPositional = static_cast<std::size_t>(-1);

// Splits arguments into positionals, flags and options that take a value.
// Unknown options raise CliUsageError, and so does "-" as an option's value
// or as a positional argument other than those in standardStreams: a
// command never takes "-" for the name of a file or folder.
class CliArgs {
public:
    CliArgs(const std::vector<std::string>& args, const std::set<std::string>& flags,
            const std::set<std::string>& valueOptions = {},
            const std::set<std::size_t>& standardStreams = {});
    const std::vector<std::string>& Positional() const { return positional_; }
    bool Has(const std::string& flag) const { return flags_.count(flag) != 0; }
    std::optional<std::string> Value(const std::string& option) const;
    // Requires at least min positionals (and at most max, when given).
    void Expect(std::size_t min, std::optional<std::size_t> max = std::nullopt) const;

private:
    std::vector<std::string> positional_;
    std::set<std::string> flags_;
    std::map<std::string, std::string> values_;
};
