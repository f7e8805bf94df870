// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
#include "archive/ContainerNames.h"

#include <algorithm>
#include <array>

#include "foundation/Text.h"

namespace {

// Maps file name suffixes to containers and back through one constant table, which every lookup
// here scans from the top. The row order therefore decides both the order of suffix lists and
// which suffix a container's mask shows first.
constexpr std::array<SMcContainerSuffix, 10> kSuffixes{{
    {".zip", EMcContainer::Zip},
    {".tar.gz", EMcContainer::TarGz},
    {".tgz", EMcContainer::TarGz},
    {".tar", EMcContainer::Tar},
    {".umod.zip", EMcContainer::UmodZip},
    {".ut2mod.zip", EMcContainer::UmodZip},
    {".umod.gz", EMcContainer::UmodGz},
    {".ut2mod.gz", EMcContainer::UmodGz},
    {".umod", EMcContainer::Umod},
    {".ut2mod", EMcContainer::Umod},
}};

bool Among(EMcContainer container, std::span<const EMcContainer> among) {
    return std::find(among.begin(), among.end(), container) != among.end();
}

}  // namespace

std::span<const SMcContainerSuffix> ContainerSuffixes() {
    return kSuffixes;
}

std::optional<EMcContainer> ContainerOfName(std::string_view name, std::span<const EMcContainer> among) {
    // The first matching row wins, so among must not hold both Zip and UmodZip: "a.umod.zip" would
    // stop at the ".zip" row.
    for (const SMcContainerSuffix& s : kSuffixes)
        if (Among(s.container, among) && StrEndsNoCase(name, s.suffix)) return s.container;
    return std::nullopt;
}

std::vector<std::string> ContainerSuffixList(std::span<const EMcContainer> among) {
    std::vector<std::string> list;
    for (const SMcContainerSuffix& s : kSuffixes)
        if (Among(s.container, among)) list.emplace_back(s.suffix);
    return list;
}

std::string ContainerMask(EMcContainer container, bool ut2mod) {
    // Only UMOD containers have two spellings, so ut2mod is ignored for the rest: UmodGz with
    // ut2mod gives "*.ut2mod.gz", Zip gives "*.zip" either way.
    const bool umod =
        container == EMcContainer::UmodZip || container == EMcContainer::UmodGz || container == EMcContainer::Umod;
    for (const SMcContainerSuffix& s : kSuffixes)
        if (s.container == container && (!umod || (s.suffix.find(".ut2mod") == 0) == ut2mod))
            return "*" + std::string(s.suffix);
    return "*";
}
