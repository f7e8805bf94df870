// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The dependency report as modcrate-cli shows it (deps, and add's warnings).
#pragma once

#include <ostream>
#include <string>

#include "CliText.h"
#include "project/McDependencies.h"

// "Foo: not found; imported by /maps/DM-Foo.unr, /maps/DM-Bar.unr", and
// "(/games/System/Foo.u is no regular file)", "(... is no package)" for
// what the search passed by.
inline std::string CliMissingPackageLine(const SMcMissingPackage& package) {
    std::string line = package.name + ": not found" +
                       (package.userHas.empty() ? "" : " (the user has it, as " + package.userHas + ")") +
                       "; imported by ";
    for (std::size_t i = 0; i < package.importers.size(); ++i) line += (i ? ", " : "") + package.importers[i];
    for (const std::string& path : package.notFiles) line += " (" + path + " is no regular file)";
    for (const std::string& path : package.notPackages) line += " (" + path + " is no package)";
    return CliPrintable(line);
}

// "DM-Foo.unr: its imports cannot be read: <reason>"
inline std::string CliUnreadableInputLine(const SMcUnreadableInput& input) {
    return CliPrintable(input.path) + ": its imports cannot be read: " + CliErrorText(input.reason);
}
