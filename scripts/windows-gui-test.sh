#!/usr/bin/env bash
# The native Windows front end's tests: vestrant.exe under Wine on a virtual
# X display, driven through window messages by tests/windows_gui/gui_driver,
# with a Windows stand-in for the Java test server. Runs the 32-bit build
# (and the 64-bit one with VESTRANT_WIN_GUI_64=1). Builds what is missing in
# the Windows build trees of scripts/windows-build.sh. Screenshots of every
# page (page0.bmp … page9.bmp, page6-server.bmp with a server running), the
# about window, both popup menus, the file dialog, the connection window and
# the log viewer stay in $BUILD_DIR/windows/TRIPLE/gui-test/shots; a second
# run at 144 DPI checks the scaled layout and leaves its screenshots in
# shots/dpi144.
#   --build-only  installs and builds what the tests need
#   --run-only    runs the tests of an earlier --build-only
set -euo pipefail
DO_BUILD=1 DO_RUN=1
case "${1:-}" in
  --build-only) DO_RUN=0 ;;
  --run-only) DO_BUILD=0 ;;
esac
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${BUILD_DIR:-build}
WIN_DIR=$ROOT/$BUILD_DIR/windows
case "$BUILD_DIR" in /*) WIN_DIR=$BUILD_DIR/windows ;; esac
TRIPLES=(i686-w64-mingw32)
if [ "${VESTRANT_WIN_GUI_64:-0}" = "1" ]; then TRIPLES+=(x86_64-w64-mingw32); fi

if [ "$DO_BUILD" = 1 ]; then
  t=$SECONDS
  bash scripts/windows-install.sh
  for triple in "${TRIPLES[@]}"; do
    if [ ! -f "$WIN_DIR/$triple/build.ninja" ]; then bash scripts/windows-build.sh "$triple"; fi
    cmake --build "$WIN_DIR/$triple" --parallel "${JOBS:-$(nproc)}" \
      --target vestrant_win vestrant_gui_driver vestrant_standin_server
  done
  echo "windows-gui-test: build $((SECONDS - t))s"
fi
[ "$DO_RUN" = 1 ] || exit 0

# A prefix of its own: the core tests' prefix uses Wine's null display driver,
# these tests need real windows on the X display.
export WINEPREFIX=$WIN_DIR/wineprefix-gui
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
unset WAYLAND_DISPLAY
export LOCPATH=$WIN_DIR/locale
if [ ! -f "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$LOCPATH"
  localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8"
fi
export LC_ALL=zh_CN.UTF-8

# The virtual display, on a free number Xvfb picks itself.
XVFB_OUT=$(mktemp)
Xvfb -displayfd 4 -screen 0 1920x1200x24 -nolisten tcp 4>"$XVFB_OUT" >/dev/null 2>&1 &
XVFB_PID=$!
cleanup() {
  timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true
  kill "$XVFB_PID" 2>/dev/null || true
  rm -f "$XVFB_OUT"
}
trap cleanup EXIT
# It writes the number once it takes connections; up to a minute on a busy machine.
for _ in $(seq 600); do [ -s "$XVFB_OUT" ] && break; sleep 0.1; done
[ -s "$XVFB_OUT" ] || { echo "windows-gui-test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$XVFB_OUT")"

t=$SECONDS
if [ ! -f "$WINEPREFIX/.vestrant-gui-ready" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  timeout 600 wineboot -i </dev/null >"$WIN_DIR/wineboot-gui.log" 2>&1
  timeout 120 wineserver -w </dev/null >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.vestrant-gui-ready"
fi
wineserver -p </dev/null >/dev/null 2>&1
timeout 300 wineboot </dev/null >/dev/null 2>&1
echo "windows-gui-test: Wine prefix $((SECONDS - t))s"

winpath() { printf 'Z:%s' "${1//\//\\}"; }

# The screen's DPI as Wine gives it to a DPI-aware program.
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
  wine reg add 'HKCC\Software\Fonts' /v LogPixels /t REG_DWORD /d "$1" /f </dev/null >/dev/null 2>&1
}

status=0
set_dpi 96  # also after a run that stopped at 144
for triple in "${TRIPLES[@]}"; do
  t=$SECONDS
  bin=$WIN_DIR/$triple
  work=$bin/gui-test
  rm -rf "$work"
  mkdir -p "$work/run/jre/bin" "$work/shots"
  : >"$work/run/server.jar"
  cp "$bin/tests/windows_gui/vestrant_standin_server.exe" "$work/run/jre/bin/java.exe"
  exe=$bin/src/gui/windows/vestrant.exe
  echo "windows-gui-test[$triple]: vestrant.exe $(stat -c %s "$exe") bytes"
  if timeout 300 wine "$bin/tests/windows_gui/vestrant_gui_driver.exe" --manager "$(winpath "$exe")" \
      --run-dir "$(winpath "$work/run")" --java "$(winpath "$work/run/jre/bin/java.exe")" \
      --shots "$(winpath "$work/shots")" </dev/null >"$work/driver.log" 2>/dev/null; then
    result=passed
  else
    result=failed
    status=1
  fi
  iconv -f GB18030 -t UTF-8 "$work/driver.log" || cat "$work/driver.log"
  echo "windows-gui-test[$triple]: $result, $((SECONDS - t))s"

  # The layout again at 144 DPI (150 %), in a fresh run directory; the prefix
  # goes back to 96 DPI afterwards.
  t=$SECONDS
  rm -rf "$work/run" && mkdir -p "$work/run/jre/bin" "$work/shots/dpi144"
  : >"$work/run/server.jar"
  cp "$bin/tests/windows_gui/vestrant_standin_server.exe" "$work/run/jre/bin/java.exe"
  set_dpi 144
  if timeout 300 wine "$bin/tests/windows_gui/vestrant_gui_driver.exe" --manager "$(winpath "$exe")" \
      --run-dir "$(winpath "$work/run")" --java "$(winpath "$work/run/jre/bin/java.exe")" \
      --shots "$(winpath "$work/shots/dpi144")" --dpi 144 --layout-only </dev/null >"$work/driver-144.log" 2>/dev/null; then
    result=passed
  else
    result=failed
    status=1
  fi
  set_dpi 96
  iconv -f GB18030 -t UTF-8 "$work/driver-144.log" || cat "$work/driver-144.log"
  echo "windows-gui-test[$triple] at 144 DPI: $result, $((SECONDS - t))s"
done
exit $status
