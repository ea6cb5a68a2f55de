#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)" --timeout 600
# The Windows build of the core, tested under Wine.
bash scripts/windows-test.sh
# The native Windows front end, under Wine on a virtual display.
bash scripts/windows-gui-test.sh
