#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# check-deb.sh [--textures PACKAGE] modcrate-cli_*.deb [modcrate_*.deb]
# Shows each package's control fields and checks them, runs lintian (where
# installed; no error and no warning may remain) and checks how the files
# are split: modcrate-cli needs no Qt Widgets, modcrate depends on
# modcrate-cli of its own version, and no file is in both. Then installs
# modcrate-cli alone with dpkg and runs it from another folder without a
# display (with --textures, also writing the textures of that Unreal
# package), installs modcrate beside it and runs that, and removes both
# again. Needs root (or sudo). Leaves an already installed modcrate or
# modcrate-cli alone: exits 77.
set -euo pipefail
textures=
if [ "${1:-}" = --textures ]; then
    textures=$(realpath "$2")
    shift 2
fi
[ $# -ge 1 ] || {
    echo "usage: $0 [--textures PACKAGE] modcrate-cli_*.deb [modcrate_*.deb]" >&2
    exit 2
}
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cli_deb= gui_deb=
for deb in "$@"; do
    case $(dpkg-deb -f "$deb" Package) in
    modcrate-cli) cli_deb=$(realpath "$deb") ;;
    modcrate) gui_deb=$(realpath "$deb") ;;
    *) fail "$deb is neither modcrate-cli nor modcrate" ;;
    esac
done
[ -n "$cli_deb" ] || fail "no modcrate-cli package among $*"
debs=("$cli_deb")
[ -n "$gui_deb" ] && debs+=("$gui_deb")

has() { [[ ", $1," == *", $2 "* || ", $1," == *", $2,"* ]]; }
for deb in "${debs[@]}"; do
    dpkg-deb -I "$deb"
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libc6 libqt6core6; do
        has "$depends" $lib || fail "$(basename "$deb"): Depends lacks $lib: $depends"
    done
    for field in Maintainer Homepage Section Description; do
        [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "$(basename "$deb") has no $field"
    done
    if command -v lintian >/dev/null; then
        lintian --fail-on error,warning "$deb" || fail "lintian reports errors or warnings on $deb"
        echo "lintian: no errors, no warnings on $(basename "$deb")"
    else
        echo "lintian is not installed: package not checked (tools/dev.sh deps installs it)"
    fi
done

# The command line is for machines without a window system.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
[[ $cli_depends != *libqt6widgets* ]] || fail "modcrate-cli depends on Qt Widgets: $cli_depends"
files() { dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sort; }
files "$cli_deb" | grep -x ./usr/share/modcrate/modcrate.mcp >/dev/null || fail "modcrate-cli lacks the default project"
files "$cli_deb" | grep -x ./usr/share/doc/modcrate-cli/copyright >/dev/null || fail "modcrate-cli lacks its copyright file"
if [ -n "$gui_deb" ]; then
    version=$(dpkg-deb -f "$cli_deb" Version)
    [ "$(dpkg-deb -f "$gui_deb" Version)" = "$version" ] || fail "modcrate and modcrate-cli differ in version"
    has "$(dpkg-deb -f "$gui_deb" Depends)" "modcrate-cli (= $version)" ||
        fail "modcrate does not depend on modcrate-cli (= $version): $(dpkg-deb -f "$gui_deb" Depends)"
    both=$(comm -12 <(files "$cli_deb") <(files "$gui_deb"))
    [ -z "$both" ] || fail "files in both packages:"$'\n'"$both"
    files "$gui_deb" | grep -x ./usr/share/doc/modcrate/copyright >/dev/null || fail "modcrate lacks its copyright file"
fi

state() { dpkg-query -W -f='${db:Status-Status}' "$1" 2>/dev/null || true; }
for name in modcrate-cli modcrate; do
    if [[ ! $(state $name) =~ ^(not-installed|)$ ]]; then
        echo "skipped: $name is installed on this machine; not replacing it"
        exit 77
    fi
done

work=$(mktemp -d)
remove() {
    "${sudo[@]}" dpkg -r modcrate modcrate-cli >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap remove EXIT
"${sudo[@]}" dpkg -i "$cli_deb"

# modcrate-cli on its own, as on a server: no display, no Qt platform.
cd "$work"
hash -r
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
"${headless[@]}" /usr/bin/modcrate-cli --version
"${headless[@]}" /usr/bin/modcrate-cli new p.mcp | grep -Eq '\([1-9][0-9]* file types' ||
    fail "the installed modcrate-cli did not find its default project"
if [ -n "$textures" ]; then
    "${headless[@]}" /usr/bin/modcrate-cli textures "$textures" --out textures >/dev/null ||
        fail "modcrate-cli textures failed without a display on $textures"
    written=$(find textures -name '*.png' -size +0 | wc -l)
    [ "$written" -gt 0 ] || fail "modcrate-cli textures wrote no PNG file of $textures"
    echo "modcrate-cli wrote $written textures of $(basename "$textures") without a display"
else
    echo "no --textures package: writing textures without a display not checked"
fi

if [ -n "$gui_deb" ]; then
    "${sudo[@]}" dpkg -i "$gui_deb"
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} /usr/bin/modcrate --version
    # Removing the window leaves the command line working.
    "${sudo[@]}" dpkg -r modcrate >/dev/null
    "${headless[@]}" /usr/bin/modcrate-cli new q.mcp | grep -Eq '\([1-9][0-9]* file types' ||
        fail "modcrate-cli lost its default project when modcrate was removed"
fi
trap - EXIT
remove
for name in modcrate-cli modcrate; do
    [[ $(state $name) =~ ^(not-installed|config-files|)$ ]] || fail "$name is still installed after dpkg -r"
done
echo "$*: install, run and remove cleanly"
