// modcrate-cli: the command-line front end over Modcrate's core.
#include <cstring>
#include <iostream>

#include "Cli.h"
#include "foundation/Error.h"

namespace {

void PrintHelp(std::ostream& out) {
    out << "Usage: modcrate-cli COMMAND [ARGS...]\n"
           "   or: modcrate-cli --help | --version\n\n"
           "Commands:\n";
    for (const CliCommand& c : CliRegistry::All()) {
        std::string head = std::string(c.name) + " " + c.usage;
        out << "  " << head;
        if (head.size() < 40) out << std::string(40 - head.size(), ' ');
        else out << "\n  " << std::string(40, ' ');
        out << c.summary << "\n";
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(std::cout);
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "modcrate-cli " << MODCRATE_VERSION << "\n";
        return 0;
    }
    const CliCommand* command = CliRegistry::Find(args[0]);
    if (!command) {
        std::cerr << "modcrate-cli: unknown command '" << args[0] << "'\n";
        PrintHelp(std::cerr);
        return 2;
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv[0]);
    CliContext ctx{std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr, exe};
    try {
        return command->run(ctx);
    } catch (const CliUsageError& e) {
        std::cerr << "modcrate-cli " << command->name << ": " << e.message << "\n"
                  << "Usage: modcrate-cli " << command->name << " " << command->usage << "\n";
        return 2;
    } catch (const CError& e) {
        std::cerr << "modcrate-cli " << command->name << ": " << e.GetMessage() << "\n";
        return 1;
    }
}
