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

source scripts/lib/wine_gui.sh
wine_gui_session "$WIN_DIR" startup-wine
python3 bench/startup.py --wine "$EXE" "$RUNS" "$MINIMAL"
