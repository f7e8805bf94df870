#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# Times `modcrate-cli inspect` against `7z t` (which decompresses and checks
# every entry) on the same archives, and prints each one's wall time, peak
# memory and the ratio the goal is set on (inspect at most 1.5 times 7z t,
# below 128 MB).
#
#   bench/bench_inspect.sh [--runs=N] ARCHIVE...
#   bench/bench_inspect.sh [--runs=N] --make=DIR   makes DIR/release.7z and
#        DIR/release.zip of about 100 MB from the corpus's packages and large
#        system libraries, then times them
#
# Run by hand after tools/dev.sh build; not run in CI.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$PWD/build/bin/modcrate-cli
runs=3
archives=()
for arg in "$@"; do
  case "$arg" in
    --runs=*) runs=${arg#--runs=} ;;
    --make=*)
      dir=$(realpath -m "${arg#--make=}")
      tree=$dir/release
      mkdir -p "$tree/Maps" "$tree/System" "$tree/Textures"
      corpus=${MODCRATE_CORPUS:-$PWD/../shared/corpus}
      cp "$corpus"/ut2004/Maps/* "$tree/Maps/" 2>/dev/null || true
      cp "$corpus"/ut2004/Textures/* "$tree/Textures/" 2>/dev/null || true
      cp "$corpus"/ut2004/System/*.u "$tree/System/" 2>/dev/null || true
      # Bulk that compresses about as well as packages: the largest libraries.
      n=0
      for lib in $(ls -S /usr/lib/x86_64-linux-gnu/*.so* | head -40); do
        [ "$(du -sm "$tree" | cut -f1)" -gt 330 ] && break
        cp -L "$lib" "$tree/System/Bulk$n.u"
        n=$((n + 1))
      done
      rm -f "$dir/release.7z" "$dir/release.zip"
      (cd "$tree" && 7z a -mx=1 ../release.7z . >/dev/null && zip -q -r -6 ../release.zip .)
      archives+=("$dir/release.7z" "$dir/release.zip")
      ;;
    *) archives+=("$arg") ;;
  esac
done
[ ${#archives[@]} -gt 0 ] || { sed -n '4,14s/^# \{0,1\}//p' "$0"; exit 2; }

# median of the numbers on standard input
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

for archive in "${archives[@]}"; do
  seven=() mine=() mem=()
  for _ in $(seq "$runs"); do
    seven+=("$( { /usr/bin/time -f %e 7z t "$archive" >/dev/null; } 2>&1 | tail -1)")
    out=$( { /usr/bin/time -f '%e %M' "$cli" inspect "$archive" >/dev/null || true; } 2>&1 | tail -1)
    mine+=("${out% *}")
    mem+=("${out#* }")
  done
  s=$(printf '%s\n' "${seven[@]}" | median)
  m=$(printf '%s\n' "${mine[@]}" | median)
  k=$(printf '%s\n' "${mem[@]}" | sort -n | tail -1)
  printf '%s (%s MB): 7z t %.2f s, inspect %.2f s (%.2fx), inspect peak %d MB\n' "$archive" \
    "$(( $(stat -c %s "$archive") / 1000000 ))" "$s" "$m" "$(awk -v m="$m" -v s="$s" 'BEGIN {print (s > 0 ? m / s : 0)}')" "$((k / 1024))"
done
