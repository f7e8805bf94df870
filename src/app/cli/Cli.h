// The command table of modcrate-cli and the small helpers its commands share.
//
// A command is a file cmd_<name>.cpp that defines a handler and registers
// it with a static CliRegistrar:
//
//   static int RunShow(CliContext& ctx) { ... }
//   static CliRegistrar reg{{"show", "PROJECT.mcp", "Print a project", RunShow}};
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct CliContext {
    std::vector<std::string> args;   // the arguments after the command name
    std::ostream& out;
    std::ostream& err;
    std::filesystem::path exePath;   // this executable, for the default project
};

struct CliCommand {
    const char* name;
    const char* usage;    // arguments, as shown in the help
    const char* summary;  // one line
    int (*run)(CliContext&);
};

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
struct CliUsageError {
    std::string message;
};

// Splits arguments into positionals, flags and options that take a value.
// Unknown options raise CliUsageError.
class CliArgs {
public:
    CliArgs(const std::vector<std::string>& args, const std::set<std::string>& flags,
            const std::set<std::string>& valueOptions = {});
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
