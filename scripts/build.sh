#!/usr/bin/env bash
# Configures and builds the manager and its tests into build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/lib/ccache.sh
BUILD_DIR=${BUILD_DIR:-build}
WERROR=OFF
if [ "${CI:-}" = "true" ] || [ "${VESTRANT_WERROR:-}" = "1" ]; then WERROR=ON; fi
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DVESTRANT_WERROR="$WERROR" \
  "${CCACHE_LAUNCHER_ARGS[@]}" "$@"
# BUILD_TARGETS: only these (the run command builds the manager alone).
# shellcheck disable=SC2086
cmake --build "$BUILD_DIR" --parallel "${JOBS:-$(nproc)}" ${BUILD_TARGETS:+--target $BUILD_TARGETS}
