#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# check-deb-in-ci.sh BUILD_DIR CHECK_DEB
# On CI as root: builds the Debian package of BUILD_DIR with cpack and runs
# CHECK_DEB on it, which installs it with dpkg, runs it and removes it.
# Anywhere else it exits 77 (skipped): it changes the machine's /usr.
set -euo pipefail
build=$1 check_deb=$2
if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installs a package into /usr; runs on CI (CI=true) as root only"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
exec bash "$check_deb" "$work"/modcrate_*.deb
