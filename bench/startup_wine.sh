#!/usr/bin/env bash
# The start-up figures of the Windows build under Wine: vestrant.exe beside a
# minimal Win32 window (bench/minimal_window_win32.cpp), on a virtual X
# display, with one wineserver kept running so that neither pays its start.
# Usage: bench/startup_wine.sh [runs] [TRIPLE]   (default 7, i686-w64-mingw32)
# Builds what is missing with scripts/windows-build.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
RUNS=${1:-7}
TRIPLE=${2:-i686-w64-mingw32}
WIN_DIR=$PWD/${BUILD_DIR:-build}/windows
EXE=$WIN_DIR/$TRIPLE/src/gui/windows/vestrant.exe
if [ ! -f "$WIN_DIR/$TRIPLE/build.ninja" ]; then bash scripts/windows-build.sh "$TRIPLE"; fi
cmake --build "$WIN_DIR/$TRIPLE" --target vestrant_win >/dev/null
MINIMAL=$WIN_DIR/$TRIPLE/minimal_window.exe
"$TRIPLE-g++-posix" -O2 -static -mwindows bench/minimal_window_win32.cpp -o "$MINIMAL"

export WINEPREFIX=$WIN_DIR/wineprefix-gui WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset WAYLAND_DISPLAY
XVFB_OUT=$(mktemp)
Xvfb -displayfd 4 -screen 0 1920x1200x24 -nolisten tcp 4>"$XVFB_OUT" >/dev/null 2>&1 &
XVFB_PID=$!
cleanup() {
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -f "$XVFB_OUT"
}
trap cleanup EXIT
for _ in $(seq 50); do [ -s "$XVFB_OUT" ] && break; sleep 0.1; done
export DISPLAY=:$(head -n1 "$XVFB_OUT")
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1 || true
python3 bench/startup.py --wine "$EXE" "$RUNS" "$MINIMAL"
