#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
#   --quick  the inner loop: builds and runs the native tests only (no
#            installing, no Wine, sanitizers or fuzzing)
#   --full   the long counts of the reliability runs and the fuzzing
#   JOBS     parallel jobs (default: every core)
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
if [ "${1:-}" = "--quick" ]; then
  bash scripts/build.sh
  QT_QPA_PLATFORM=offscreen ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$JOBS" --timeout 600
  exit
fi
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$JOBS" --timeout 600
# The Windows build of the core, tested under Wine.
bash scripts/windows-test.sh
# The native Windows front end, under Wine on a virtual display.
bash scripts/windows-gui-test.sh
# The core tests under AddressSanitizer, UndefinedBehaviorSanitizer and
# ThreadSanitizer, and a short run of every fuzz target.
bash scripts/sanitizers.sh
bash scripts/fuzz.sh --seconds "${FUZZ_SECONDS:-60}" --parallel "$JOBS"
