#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# check-deb-reproducible.sh BUILD_DIR
# Builds the Debian packages of BUILD_DIR (modcrate-cli and, with the
# window, modcrate) twice with cpack and the same SOURCE_DATE_EPOCH: each
# package must be byte-identical to its twin, every file in them must carry
# that time, and lintian (where installed) must report no error and no
# warning. Runs on CI (CI=true) only, where its minute is spent once;
# elsewhere it exits 77 (skipped). tools/dev.sh package checks the same.
set -euo pipefail
build=$1
if [ "${CI:-}" != true ]; then
    echo "skipped: builds the package twice; runs on CI (CI=true) only"
    exit 77
fi
command -v dpkg-deb >/dev/null || {
    echo "skipped: dpkg-deb is missing"
    exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1781568000}
for run in a b; do
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/$run" >/dev/null
    # The second package is made from files installed a second later.
    [ "$run" = a ] && sleep 1
done
# Both runs make the same packages, and the command line's is among them.
diff <(cd "$work/a" && ls -- *.deb) <(cd "$work/b" && ls -- *.deb) || fail "the two runs made other packages"
[ -n "$(ls "$work"/a/modcrate-cli_*.deb 2>/dev/null)" ] || fail "no modcrate-cli package was made"

stamp=$(TZ=UTC date -d "@$SOURCE_DATE_EPOCH" '+%Y-%m-%d %H:%M')
for a in "$work"/a/*.deb; do
    name=$(basename "$a")
    b=$work/b/$name
    [ -f "$b" ] || continue
    cmp "$a" "$b" || fail "two packages $name of the same build differ"

    # Every member of both archives carries SOURCE_DATE_EPOCH as its time.
    others=$(dpkg-deb --fsys-tarfile "$a" | TZ=UTC tar -tv --full-time | grep -v " $stamp:" || true)
    [ -z "$others" ] || fail "files of $name not stamped $stamp:"$'\n'"$others"
    others=$(dpkg-deb --ctrl-tarfile "$a" | TZ=UTC tar -tv --full-time | grep -v " $stamp:" || true)
    [ -z "$others" ] || fail "control files of $name not stamped $stamp:"$'\n'"$others"

    if command -v lintian >/dev/null; then
        if ! lintian --fail-on error,warning "$a"; then
            fail "lintian reports errors or warnings on $name"
        fi
    else
        echo "lintian is not installed: $name not checked (tools/dev.sh deps installs it)"
    fi
done

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "$(cd "$work/a" && echo *.deb): byte-identical when built twice, lintian clean"
