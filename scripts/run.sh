#!/usr/bin/env bash
# Installs what is needed, builds, and starts the manager on a run directory
# (first argument; ./run by default). Put a server jar there, or point it at
# your server's folder. Without an argument, and while ./run holds no server
# jar, the project's test server is put there as a demonstration server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The manager and the demonstration server only; the tests are not built here.
BUILD_TARGETS="vestrant vestrant_testserver" bash scripts/build.sh
RUN_DIR=${1:-run}
mkdir -p "$RUN_DIR"
if [ $# -eq 0 ]; then
  bash scripts/demo-server.sh "$RUN_DIR" "${BUILD_DIR:-build}/tests/fixtures/testserver/vestrant-testserver.jar"
fi
exec "${BUILD_DIR:-build}/vestrant" --run-dir "$(cd "$RUN_DIR" && pwd)"
