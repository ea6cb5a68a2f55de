#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
#   --quick  the inner loop: builds and runs the native tests only (no
#            installing, no Wine, sanitizers or fuzzing)
#   --full   the long counts of the reliability runs and the fuzzing
#   JOBS     parallel jobs (default: every core)
# The builds that later stages need (Windows, sanitizers) run behind the
# tests at the lowest priority, so the processor time the tests leave idle
# goes to them; each stage's time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
export JOBS
# The reliability runs: scaled down for CI (2 cores, 90 minutes); --full runs
# 200 crash and 200 launch cycles and fuzzes each target 15 minutes.
if [ "${1:-}" = "--full" ]; then
  FUZZ_SECONDS=${FUZZ_SECONDS:-900}
else
  export VESTRANT_CRASH_CYCLES=${VESTRANT_CRASH_CYCLES:-100} VESTRANT_LAUNCH_CYCLES=${VESTRANT_LAUNCH_CYCLES:-100}
fi
native_tests() {
  QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$JOBS" --timeout 600
}
if [ "${1:-}" = "--quick" ]; then
  bash scripts/build.sh
  native_tests
  exit
fi

source scripts/lib/stages.sh
mkdir -p "${BUILD_DIR:-build}"
STAGE_DIR=$(cd "${BUILD_DIR:-build}" && pwd)/stages
mkdir -p "$STAGE_DIR"

stage "install packages" bash -c 'bash scripts/install-deps.sh --windows && bash scripts/install-peers.sh'
if command -v ccache >/dev/null; then source scripts/lib/ccache.sh; ccache -z >/dev/null || true; fi
# The Windows builds (with the Wine prefix of the core tests), then the
# sanitizer builds, one after the other behind the foreground.
background "windows builds" bash -c 'bash scripts/windows-test.sh --build-only && bash scripts/windows-gui-test.sh --build-only'
background "asan+fuzz build" --after "windows builds" bash scripts/sanitizers.sh --build-only asan
background "tsan build" --after "asan+fuzz build" bash scripts/sanitizers.sh --build-only tsan

stage "native build" bash scripts/build.sh
stage "native tests" native_tests
await "windows builds"
# The core tests under Wine, both architectures.
stage "windows tests (Wine)" bash scripts/windows-test.sh --run-only
# The native Windows front end, under Wine on a virtual display.
stage "windows GUI (Wine)" bash scripts/windows-gui-test.sh --run-only
# The core tests under AddressSanitizer, UndefinedBehaviorSanitizer and
# ThreadSanitizer, and a short run of every fuzz target.
await "asan+fuzz build"
stage "asan tests" bash scripts/sanitizers.sh --run-only asan
await "tsan build"
stage "tsan tests" bash scripts/sanitizers.sh --run-only tsan
stage "fuzzing" bash scripts/fuzz.sh --seconds "${FUZZ_SECONDS:-60}" --parallel "$JOBS"
if command -v ccache >/dev/null; then
  echo "compiler cache ($CCACHE_DIR):"
  ccache -s | grep -iE 'hits|misses|cache size' || true
fi
