#!/usr/bin/env bash
# Cross-builds the core and its tests for Windows with mingw-w64, 64-bit and
# 32-bit (or the targets named as arguments), into $BUILD_DIR/windows/TRIPLE.
# The Qt front end and the benchmarks are not part of this build, and nothing
# in it needs a JDK or runs a host tool. Safe to run again: what is built stays.
# The static libraries it builds once (libcurl, zlib, minizip, GoogleTest) are
# kept outside the clone, as installed packages are, in
# VESTRANT_WINDOWS_DEPS_DIR (default ~/.cache/vestrant/windows-deps/KEY, KEY
# naming the script that builds them, the toolchain and the cross compiler).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ccache.sh
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-build}
WIN_DIR=$ROOT/$BUILD_DIR/windows
case "$BUILD_DIR" in /*) WIN_DIR=$BUILD_DIR/windows ;; esac
TRIPLES=("$@")
if [ ${#TRIPLES[@]} -eq 0 ]; then TRIPLES=(x86_64-w64-mingw32 i686-w64-mingw32); fi
WERROR=OFF
if [ "${CI:-}" = "true" ] || [ "${VESTRANT_WERROR:-}" = "1" ]; then WERROR=ON; fi

for triple in "${TRIPLES[@]}"; do
  start=$SECONDS
  key=$( (cat scripts/windows-deps.sh "cmake/toolchains/$triple.cmake"; "$triple-g++-posix" --version 2>/dev/null || true;
          dpkg-query -W -f='${Version}' googletest 2>/dev/null || true) | sha256sum | cut -c1-16)
  DEPS_DIR=${VESTRANT_WINDOWS_DEPS_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/vestrant/windows-deps/$key}
  mkdir -p "$DEPS_DIR"
  # Two builds at once on one machine take turns.
  flock "$DEPS_DIR" bash scripts/windows-deps.sh "$triple" "$DEPS_DIR"
  deps=$((SECONDS - start))
  start=$SECONDS
  # -O2 as the native build has it (GCC 12 warns falsely at -O3).
  cmake -S . -B "$WIN_DIR/$triple" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/toolchains/$triple.cmake" \
    -DCMAKE_PREFIX_PATH="$DEPS_DIR/deps-$triple" "${CCACHE_LAUNCHER_ARGS[@]}" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
    -DVESTRANT_BUILD_GUI=OFF -DVESTRANT_BUILD_BENCH=OFF -DVESTRANT_WERROR="$WERROR" >/dev/null
  cmake --build "$WIN_DIR/$triple" --parallel "${JOBS:-$(nproc)}"
  echo "windows-build[$triple]: libraries ${deps}s, build $((SECONDS - start))s"
done
