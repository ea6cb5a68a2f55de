#!/usr/bin/env bash
# Installs what is needed, builds, and starts the manager on a run directory
# (first argument; ./run by default). Put a server jar there, or point it at
# your server's folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
RUN_DIR=${1:-run}
mkdir -p "$RUN_DIR"
exec "${BUILD_DIR:-build}/vestrant" --run-dir "$(cd "$RUN_DIR" && pwd)"
