#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# check-deb.sh PACKAGE.deb
# Shows the package's control fields and checks them, runs lintian (where
# installed; no error and no warning may remain), then installs the package
# with dpkg, runs the installed programs from another folder and removes the
# package again. Needs root (or sudo). Leaves an already installed modcrate
# alone: exits 77.
set -euo pipefail
deb=$1
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)

dpkg-deb -I "$deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6; do
    [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] || {
        echo "FAIL: Depends lacks $lib: $depends" >&2
        exit 1
    }
done

for field in Maintainer Homepage Section; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || {
        echo "FAIL: the package has no $field" >&2
        exit 1
    }
done
if command -v lintian >/dev/null; then
    lintian --fail-on error,warning "$deb" || {
        echo "FAIL: lintian reports errors or warnings on $deb" >&2
        exit 1
    }
    echo "lintian: no errors, no warnings"
else
    echo "lintian is not installed: package not checked (tools/dev.sh deps installs it)"
fi

name=$(dpkg-deb -f "$deb" Package)
state() { dpkg-query -W -f='${db:Status-Status}' "$name" 2>/dev/null || true; }
if [[ ! $(state) =~ ^(not-installed|)$ ]]; then
    echo "skipped: $name is installed on this machine; not replacing it"
    exit 77
fi

work=$(mktemp -d)
remove() {
    "${sudo[@]}" dpkg -r "$name" >/dev/null || true
    rm -rf "$work"
}
trap remove EXIT
"${sudo[@]}" dpkg -i "$deb"

cd "$work"
hash -r
/usr/bin/modcrate-cli --version
/usr/bin/modcrate-cli new p.mcp | grep -Eq '\([1-9][0-9]* file types' || {
    echo "FAIL: the installed modcrate-cli did not find its default project" >&2
    exit 1
}
if dpkg -L "$name" | grep -qx /usr/bin/modcrate; then
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} /usr/bin/modcrate --version
fi
trap - EXIT
remove
if [[ ! $(state) =~ ^(not-installed|config-files|)$ ]]; then
    echo "FAIL: $name is still installed after dpkg -r" >&2
    exit 1
fi
echo "$deb: installs, runs and removes cleanly"
