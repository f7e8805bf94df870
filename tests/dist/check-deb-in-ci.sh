#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# check-deb-in-ci.sh BUILD_DIR CHECK_DEB [TEXTURE_PACKAGE]
# On CI as root: builds the Debian packages of BUILD_DIR with cpack and runs
# CHECK_DEB on them, which installs them with dpkg, runs them and removes
# them; modcrate-cli writes the textures of TEXTURE_PACKAGE where that file
# exists (a package of the corpus beside the checkout). Anywhere else it
# exits 77 (skipped): it changes the machine's /usr.
set -euo pipefail
build=$1 check_deb=$2 texture_package=${3:-}
if [ "${CI:-}" != true ] || [ "$(id -u)" -ne 0 ]; then
    echo "skipped: installs a package into /usr; runs on CI (CI=true) as root only"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
textures=()
[ -f "$texture_package" ] && textures=(--textures "$texture_package")
exec bash "$check_deb" "${textures[@]}" "$work"/modcrate-cli_*.deb $(ls "$work"/modcrate_*.deb 2>/dev/null)
