#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# The layer check fails on an upward include and on Qt in the command line,
# naming the file, the line and the include.
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/archive" "$tree/app/cli" "$tree/project"
printf '#include "foundation/Error.h"\n#include "project/McDoc.h"\n' >"$tree/archive/Zip.h"
printf '#include <QImage>\n' >"$tree/app/cli/cmd.cpp"
printf '#include "archive/Zip.h"\n' >"$tree/project/Fine.h"
out=$(bash "$check" "$tree" 2>&1)
rc=$?
fail=0
[ $rc -ne 0 ] || { echo "the check passed a tree with upward includes"; fail=1; }
for want in 'archive/Zip.h:2: includes "project/McDoc.h"' 'app/cli/cmd.cpp:1: includes <QImage>'; do
  grep -qF "$want" <<<"$out" || { echo "not reported: $want"; fail=1; }
done
if grep -q 'project/Fine.h\|foundation/Error.h' <<<"$out"; then
  echo "a downward include was reported"
  fail=1
fi
[ $fail -eq 0 ] || printf '%s\n' "$out"
exit $fail
