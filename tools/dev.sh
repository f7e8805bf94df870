#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: The Modcrate developers
# Modcrate developer entry point.
#
#   tools/dev.sh run     install what is missing, build, start Modcrate
#   tools/dev.sh test    install what is missing, build and run every test:
#                        a normal build, an AddressSanitizer+UBSan build,
#                        and the fuzz targets for a bounded time
#   tools/dev.sh deps    only install what is missing
#   tools/dev.sh build   only the normal build (into build/)
#   tools/dev.sh package the normal build as two .deb (in build/):
#                        modcrate-cli, the command line and the data, and
#                        modcrate, the window, which depends on it; then
#                        check them: lintian, install with dpkg, run the
#                        programs, remove them again; files are stamped with
#                        the last commit's time (SOURCE_DATE_EPOCH), so the
#                        same commit gives the same bytes
#   tools/dev.sh tsan    a ThreadSanitizer build (into build-tsan/) of the
#                        compression tests (archive and packaging), run
#                        once; by hand, not part of test
#
# Benchmarks are built with the normal build and run by hand, for example
# build/bench/bench_archive [--tree-mb=200] [--small-files=20000] [--runs=3]:
# ZIP, tar.gz, stored ZIP and plain TAR at one thread and at all cores
# (MODCRATE_THREADS sets the count) against zip -r -9, 7z, tar | pigz and
# tar, which deps installs.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-60}

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  zlib1g-dev libdeflate-dev libarchive-dev libdivsufsort-dev qt6-base-dev libgl-dev nlohmann-json3-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  unzip zip p7zip-full libarchive-tools gzip tar pigz python3 ccache
  help2man desktop-file-utils appstream shared-mime-info bash-completion lintian xvfb imagemagick
)

log() { printf '\n== %s\n' "$*" >&2; }

deps() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  log "installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# configure_and_build DIR [cmake args...]
configure_and_build() {
  local dir=$1
  shift
  # ccache, where installed, shares compiled objects between builds and checkouts.
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CCACHE_NOHASHDIR=1 CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} cmake -S . -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null
  CCACHE_NOHASHDIR=1 CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} cmake --build "$dir" -j "$JOBS"
}

build() { configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo; }

run_ctest() {
  (cd "$1" && QT_QPA_PLATFORM=offscreen ctest -j "$JOBS" --output-on-failure --timeout 900)
}

fuzz() {
  [ -d tests/fuzz ] || return 0
  log "fuzz build (clang, libFuzzer)"
  CC=clang CXX=clang++ configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMODCRATE_FUZZ=ON -DMODCRATE_TESTS=OFF -DMODCRATE_BENCH=OFF
  local target name work
  for target in build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=$(basename "$target")
    work=$(mktemp -d)
    log "fuzzing $name for ${FUZZ_SECONDS}s"
    # A fuzz target fuzz_X may come with a seed writer seeds_X DIR.
    [ -x "build-fuzz/fuzz/seeds_${name#fuzz_}" ] && "build-fuzz/fuzz/seeds_${name#fuzz_}" "$work"
    # Small inputs keep a target fast; fuzz_X.options may add or override flags.
    local options=(-max_len=4096)
    if [ -f "tests/fuzz/$name.options" ]; then
      local extra
      read -ra extra <"tests/fuzz/$name.options"
      options+=("${extra[@]}")
    fi
    "$target" -max_total_time="$FUZZ_SECONDS" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      "${options[@]}" -artifact_prefix="$work/" "$work" 2>&1 | tail -n 15
    rm -rf "$work"
  done
}

# The compressors deflate on worker threads: their tests under ThreadSanitizer.
tsan() {
  [ -x "$(command -v clang++)" ] || { echo "tsan needs clang" >&2; return 1; }
  log "ThreadSanitizer build (compression tests)"
  local flags="-fsanitize=thread -fno-omit-frame-pointer -g"
  local launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  CC=clang CXX=clang++ CCACHE_NOHASHDIR=1 CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} cmake -S . -B build-tsan -G Ninja \
    "${launcher[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMODCRATE_BENCH=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread >/dev/null
  CCACHE_NOHASHDIR=1 CCACHE_BASEDIR=${CCACHE_BASEDIR:-$ROOT} cmake --build build-tsan -j "$JOBS" \
    --target test_archive test_packaging
  local suite
  for suite in archive packaging; do
    log "test_$suite under ThreadSanitizer"
    TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 QT_QPA_PLATFORM=offscreen \
      "build-tsan/tests/test_$suite" --gtest_brief=1
  done
  log "ThreadSanitizer found nothing"
}

test_all() {
  log "normal build"
  build
  run_ctest build
  log "sanitizer build (address, undefined)"
  configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DMODCRATE_SANITIZE=ON -DMODCRATE_BENCH=OFF
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 run_ctest build-asan
  fuzz
  log "all tests passed"
}

start() {
  build
  if [ -x build/bin/modcrate ]; then
    exec build/bin/modcrate "$@"
  fi
  exec build/bin/modcrate-cli show build/bin/modcrate.mcp
}

package() {
  # Every file of the package carries the last commit's time, which makes two
  # packages of one commit byte-identical. A checkout without history keeps
  # a time given from outside. It is set before building: the resource
  # compiler stamps the window's icons with it and help2man the manual
  # pages, which are made again under it.
  local epoch
  epoch=$(git log -1 --format=%ct 2>/dev/null || true)
  export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-${epoch:-0}}
  rm -f build/src/app/gui/.rcc/qrc_*.cpp build/dist/*.1.gz
  build
  log "Debian packages"
  rm -f build/modcrate_*.deb build/modcrate-cli_*.deb
  (cd build && cpack -G DEB >/dev/null)
  local debs textures=()
  debs=(build/modcrate-cli_*.deb)
  [ -x build/bin/modcrate ] && debs+=(build/modcrate_*.deb)
  # A texture package of the corpus beside the checkout, where there is one.
  local corpus_textures=../shared/corpus/ut2004/Textures/Crosshairs.utx
  [ -f "$corpus_textures" ] && textures=(--textures "$corpus_textures")
  tools/check-deb.sh "${textures[@]}" "${debs[@]}" || [ $? -eq 77 ]
  log "${debs[*]}"
}

case "${1:-}" in
  deps) deps ;;
  build) deps; build ;;
  package) deps; package ;;
  run) shift; deps; start "$@" ;;
  test) deps; test_all ;;
  fuzz) deps; fuzz ;;
  tsan) deps; tsan ;;
  *) sed -n '/^set -euo/q; 4,$s/^# \{0,1\}//p' "$0"; exit 2 ;;
esac
