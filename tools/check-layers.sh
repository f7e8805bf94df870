#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# Lists every include that runs against the layers of the source tree and
# fails when there is one. Each library may include itself and the libraries
# below it:
#
#   foundation
#   platform, picture, archive      (each on foundation only)
#   unreal                          (picture)
#   project                         (platform, archive, unreal)
#   packaging                       (project)
#   ui                              (packaging)
#   app/gui                         (ui)
#   app/cli                         (packaging; no ui and no Qt: it runs headless)
#
# Qt is included by picture/qt, ui and app/gui only.
#
#   tools/check-layers.sh [SOURCE_DIR]   (default: src/ beside this script)
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src"

declare -A allowed=(
  [foundation]="foundation"
  [platform]="foundation platform"
  [picture]="foundation picture"
  [archive]="foundation archive"
  [unreal]="foundation picture unreal"
  [project]="foundation platform picture archive unreal project"
  [packaging]="foundation platform picture archive unreal project packaging"
  [ui]="foundation platform picture archive unreal project packaging ui"
  [app/gui]="foundation platform picture archive unreal project packaging ui app"
  [app/cli]="foundation platform picture archive unreal project packaging app"
)
qt_ok="picture/qt ui app/gui"

status=0
while IFS= read -r -d '' file; do
  case $file in
    ./app/gui/*) layer=app/gui ;;
    ./app/cli/*) layer=app/cli ;;
    ./app/*) layer=app/cli ;;
    *) layer=${file#./}; layer=${layer%%/*} ;;
  esac
  [ -n "${allowed[$layer]+x}" ] || continue
  while IFS=: read -r line target; do
    if [[ $target == \<Q* ]]; then
      ok=0
      for q in $qt_ok; do [[ ${file#./} == "$q"/* ]] && ok=1; done
      if [ $ok -eq 0 ]; then
        echo "${file#./}:$line: includes $target, but only ${qt_ok// /, } may use Qt" >&2
        status=1
      fi
      continue
    fi
    lib=${target#\"}
    lib=${lib%%/*}
    [ "$lib" = app ] && lib=app
    if [[ " ${allowed[$layer]} " != *" $lib "* ]]; then
      echo "${file#./}:$line: includes $target, which $layer may not include" >&2
      status=1
    fi
  done < <(grep -noE '^[[:space:]]*#[[:space:]]*include[[:space:]]*("[a-z_]+/[^"]*"|<Q[^>]*>)' "$file" |
           sed -E 's/^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*/\1:/')
done < <(find . -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

[ $status -eq 0 ] && echo "layers: no include runs upward"
exit $status
