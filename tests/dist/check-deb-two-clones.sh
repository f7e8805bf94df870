#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# check-deb-two-clones.sh SOURCE_DIR
# Clones the checkout twice, the second clone's files dated years apart (as
# a clone made another month would be), builds each (the programs and the
# installed files only, through ccache) and packs it with the commit's time
# as SOURCE_DATE_EPOCH, as tools/dev.sh package does: each package must be
# byte-identical to its twin. Runs on CI (CI=true) only; elsewhere it exits
# 77.
set -euo pipefail
src=$1
if [ "${CI:-}" != true ]; then
    echo "skipped: builds the programs twice; runs on CI (CI=true) only"
    exit 77
fi
for tool in git dpkg-deb cpack; do
    command -v "$tool" >/dev/null || {
        echo "skipped: $tool is missing"
        exit 77
    }
done
git -C "$src" rev-parse HEAD >/dev/null 2>&1 || {
    echo "skipped: $src is no git checkout"
    exit 77
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct)
export SOURCE_DATE_EPOCH

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
for clone in a b; do
    git clone -q --no-hardlinks "$src" "$work/$clone"
    # Another clone, another time: every file and folder of it dated years
    # earlier (a date to come would make the build tools rebuild for ever).
    [ "$clone" = b ] && find "$work/b" -exec touch -h -d '2019-07-01 12:00' {} +
    (
        cd "$work/$clone"
        export CCACHE_NOHASHDIR=1 CCACHE_BASEDIR=$PWD
        cmake -S . -B build -G Ninja "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DMODCRATE_TESTS=OFF -DMODCRATE_BENCH=OFF >/dev/null 2>&1
        cmake --build build >/dev/null
        cd build && cpack -G DEB >/dev/null 2>&1
    )
done
packages=$(cd "$work/a/build" && ls -- *.deb)
[ "$packages" = "$(cd "$work/b/build" && ls -- *.deb)" ] || {
    echo "FAIL: the two clones made other packages" >&2
    exit 1
}
grep -q '^modcrate-cli_' <<<"$packages" || {
    echo "FAIL: no modcrate-cli package was made" >&2
    exit 1
}
for name in $packages; do
    a=$work/a/build/$name b=$work/b/build/$name
    if ! cmp "$a" "$b"; then
        command -v diffoscope >/dev/null && diffoscope "$a" "$b" | head -n 60
        echo "FAIL: the packages $name of two clones differ" >&2
        exit 1
    fi
done
echo "$(echo $packages): byte-identical from two clones"
