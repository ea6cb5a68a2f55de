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

source scripts/lib/wine_gui.sh
wine_gui_session "$WIN_DIR" windows-gui-test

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
