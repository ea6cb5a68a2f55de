#!/usr/bin/env bash
# Installs the test suite's third-party peers (a server and a client library
# for Node.js, at the versions of tests/peers/package-lock.json) into
# ${BUILD_DIR:-build}/peers, with npm's cache beside them: nothing goes to
# the user's home. Does nothing when that lock is installed already, and only
# warns where Node.js, npm or the registry is missing (the tests that need
# them skip).
set -euo pipefail
cd "$(dirname "$0")/.."

DEST=${BUILD_DIR:-build}/peers
SRC=tests/peers
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "install-peers: no node/npm; the tests with real peers will skip" >&2
  exit 0
fi
mkdir -p "$DEST"
STAMP=$DEST/installed.lock
if [ -f "$STAMP" ] && cmp -s "$STAMP" "$SRC/package-lock.json" && [ -d "$DEST/node_modules/flying-squid" ] &&
   [ -d "$DEST/node_modules/mineflayer" ]; then
  echo "install-peers: already installed"
  exit 0
fi
cp "$SRC/package.json" "$SRC/package-lock.json" "$DEST/"
# npm ci installs exactly the lock, its packages checked against its hashes,
# and runs no install scripts.
rm -f "$STAMP"
if ! (cd "$DEST" && npm ci --ignore-scripts --no-audit --no-fund --no-update-notifier --cache "$PWD/npm-cache"); then
  # No registry within reach: no half-installed peers for the tests to trip on.
  rm -rf "$DEST/node_modules"
  echo "install-peers: npm ci failed; the tests with real peers will skip" >&2
  exit 0
fi
cp "$SRC/package-lock.json" "$STAMP"
echo "install-peers: installed into $DEST"
