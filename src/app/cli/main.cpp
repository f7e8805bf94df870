// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// modcrate-cli: the command-line front end over Modcrate's core.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <new>

#include "Cli.h"
#include "CliInterrupts.h"
#include "CliStreams.h"
#include "CliText.h"
#include "TerminalProgress.h"
#include "foundation/Error.h"
#include "foundation/NewFile.h"
#include "platform/Locale.h"

namespace {

bool IsHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// The message of a bad command line, naming the missing argument.
std::string UsageMessage(const CliCommand& command, const CliUsageError& e) {
    const auto argument = e.missingArgument ? e.missingArgument : e.standardStream;
    if (!argument) return e.message;
    const std::vector<std::string> names = CliUsageArguments(command.usage);
    if (names.empty()) return e.message;
    std::string name = names[std::min(*argument, names.size() - 1)];
    if (e.missingArgument) return "missing argument " + name;
    if (name.ends_with("...")) name.resize(name.size() - 3);
    return name + " cannot be \"-\" (standard input or output); give a name (./- for one called \"-\")";
}

// The file a command works on, for a failure that names none: its first
// argument that is no option.
std::string Subject(const std::vector<std::string>& args) {
    for (const std::string& arg : args)
        if (arg.empty() || arg[0] != '-') return arg;
    return {};
}

// A failure of the system's kind (memory, a library) as the user sees it.
std::string SystemFailure(const std::vector<std::string>& args, const std::string& reason) {
    const std::string subject = Subject(args);
    return CliPrintable(subject.empty() ? reason : subject + ": " + reason);
}

// The program; who becomes the name that error messages start with.
int Run(int argc, char** argv, std::string& who) {
    // A file size limit ends a write with an error that names the file,
    // never the process.
    std::signal(SIGXFSZ, SIG_IGN);
    CliInstallInterrupts();

    std::vector<std::string> args;
    bool verbose = false;
    bool optionsEnd = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") optionsEnd = true;
        if (!optionsEnd && arg == "--verbose")
            verbose = true;
        else if (!optionsEnd && (arg == "--quiet" || arg == "-q"))
            CliSetQuiet(true);
        else if (!optionsEnd && arg == "--no-progress")
            CTerminalProgress::SetNeverDraw(true);
        else
            args.push_back(arg);
    }

    CliSetVerbose(verbose);
    if (args.empty() || IsHelp(args[0]) || args[0] == "help") {
        if (args.size() >= 2 && args[0] == "help") {
            const CliCommand* command = CliRegistry::Find(args[1]);
            if (!command) {
                std::cerr << "modcrate-cli: unknown command '" << CliPrintable(args[1]) << "'\n";
                return 2;
            }
            std::cout << CliCommandHelp(*command);
            return 0;
        }
        (args.empty() ? std::cerr : std::cout) << CliProgramHelp();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version" || args[0] == "-v" || args[0] == "-V") {
        std::cout << "modcrate-cli " << MODCRATE_VERSION << "\n";
        return 0;
    }
    const CliCommand* command = CliRegistry::Find(args[0]);
    if (!command) {
        std::cerr << "modcrate-cli: unknown command '" << CliPrintable(args[0])
                  << "' (\"modcrate-cli --help\" lists the commands)\n";
        return 2;
    }
    for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i) {
        if (IsHelp(args[i])) {
            std::cout << CliCommandHelp(*command);
            return 0;
        }
    }
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv[0]);
    CliContext ctx{std::vector<std::string>(args.begin() + 1, args.end()), std::cout, std::cerr, exe};
    who = std::string("modcrate-cli ") + command->name;
    const std::string prefix = who + ": ";
    try {
        const int status = command->run(ctx);
        std::cout.flush();
        // A signal held while the command finished its work.
        if (const int signal = CliInterruptSignal()) return 128 + signal;
        return status;
    } catch (const CliUsageError& e) {
        std::cerr << prefix << CliPrintable(UsageMessage(*command, e)) << "\n"
                  << "Usage: modcrate-cli " << command->name << " " << command->usage << "\n"
                  << "(\"modcrate-cli help " << command->name << "\" tells more)\n";
        return 2;
    } catch (const CliInterrupted& e) {
        std::cerr << prefix << "Cancelled\n";
        return 128 + e.signal;
    } catch (const CError& e) {
        const int status = CliReportError(std::cerr, prefix, e);
        if (const int signal = CliInterruptSignal()) return 128 + signal;
        return status;
    } catch (const std::bad_alloc&) {
        std::cerr << prefix << SystemFailure(ctx.args, "Out of memory") << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << prefix << SystemFailure(ctx.args, e.what()) << "\n";
        return 1;
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Read before any thread can be creating files.
    ProcessUmask();
    UseUtf8FileNames();
    const CliStandardStreams streams;
    std::string who = "modcrate-cli";
    int status = Run(argc, argv, who);
    // A full disk or a closed pipe found only when the rest is flushed must
    // not pass for success.
    if (int error = 0; !CliOutputArrived(std::cout, error)) {
        std::cerr << who << ": write error" << (error ? std::string(": ") + std::strerror(error) : "")
                  << "\n";
        if (status == 0) status = 1;
    }
    return status;
}
