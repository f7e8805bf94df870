// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// The containers Modcrate writes and the file name suffixes that stand for
// them: one table, read by the release recipes (which container a name
// asks for, which names a release kind accepts), the window's save masks
// and IsArchiveName.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class EMcContainer { Zip, TarGz, Tar, UmodZip, UmodGz, Umod };

struct SMcContainerSuffix {
    std::string_view suffix;
    EMcContainer container;
};

// In the order a list of them is shown; where one suffix ends another
// (".umod.zip", ".zip"), a lookup among the containers of one release kind
// never has both.
std::span<const SMcContainerSuffix> ContainerSuffixes();

// The container among the given ones whose suffix ends name (ignoring
// case), by the table's order; nothing when none does.
std::optional<EMcContainer> ContainerOfName(std::string_view name, std::span<const EMcContainer> among);

// The suffixes of the given containers, in the table's order.
std::vector<std::string> ContainerSuffixList(std::span<const EMcContainer> among);

// The save dialog's mask of a container: "*" and its first suffix; for a
// UMOD container, the first suffix of a ".ut2mod" package when ut2mod.
std::string ContainerMask(EMcContainer container, bool ut2mod = false);
