// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// CWineRegistry: the machine-wide registry of the Wine prefix that holds
// the games' installations ($WINEPREFIX, else ~/.wine). Values come from
// the prefix's system.reg; Windows paths are mapped into the prefix.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

class CWineRegistry {
public:
    // The prefix of the environment ($WINEPREFIX, else $HOME/.wine).
    CWineRegistry();
    explicit CWineRegistry(std::string prefix) : prefix_(std::move(prefix)) {}

    const std::string& GetPrefix() const { return prefix_; }

    // The string value of a key of HKEY_LOCAL_MACHINE, such as
    // ("SOFTWARE\\Unreal Technology\\Installed Apps\\UT2003", "Folder").
    // Key and value names ignore case; a leading backslash of the key is
    // allowed. Nothing when the registry, the key or the value is absent
    // or unreadable.
    std::optional<std::string> GetLocalMachineString(std::string_view key,
                                                     std::string_view value) const;

    // "C:\\Games\\UT2003" as a path of this system: the prefix's
    // dosdevices/c: when it exists, else drive_c for drive C; backslashes
    // become '/'. A path without a drive only has its separators changed.
    std::string MapWindowsPath(std::string_view windowsPath) const;

private:
    std::string prefix_;
};
