#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# Takes the README's pictures of the window into docs/: builds, then runs the
# screenshot tests of the window under a virtual X display (Xvfb), or on
# Qt's offscreen platform when xvfb-run is missing.
#
#   tools/screenshots.sh [OUTDIR]     default: docs/
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs}")
mkdir -p "$out"
tools/dev.sh build
run=(env MODCRATE_SHOTS_DIR="$out" build/tests/test_ui --gtest_filter='Screenshot*:*.Screenshot')
if command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb "${run[@]}"
else
  QT_QPA_PLATFORM=offscreen "${run[@]}"
fi
ls -1 "$out"/*.png
