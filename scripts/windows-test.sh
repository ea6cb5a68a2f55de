#!/usr/bin/env bash
# The Windows part of the tests: installs the cross compilers and Wine, builds
# the core and its tests for 64-bit and 32-bit Windows, and runs them under
# Wine, one architecture after the other (they share one Wine prefix, whose
# registry the Java detection tests write).
#   --build-only  installs, builds and makes the Wine prefix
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
TRIPLES=(x86_64-w64-mingw32 i686-w64-mingw32)

if [ "$DO_BUILD" = 1 ]; then
  t=$SECONDS
  bash scripts/windows-install.sh
  echo "windows-test: install $((SECONDS - t))s"
  t=$SECONDS
  bash scripts/windows-build.sh "${TRIPLES[@]}"
  echo "windows-test: builds $((SECONDS - t))s"
fi

# Wine, kept inside the build: its own prefix, no display, no desktop
# integration, no Mono or Gecko installers, nothing in the home directory.
export WINEPREFIX=$WIN_DIR/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEARCH=win64
unset DISPLAY WAYLAND_DISPLAY
# The users' Windows is a Chinese one: code page 936 for the narrow texts.
# Wine takes it from the locale, built here into the build directory.
export LOCPATH=$WIN_DIR/locale
if [ ! -f "$LOCPATH/zh_CN.UTF-8/LC_CTYPE" ]; then
  mkdir -p "$LOCPATH"
  localedef -i zh_CN -f UTF-8 "$LOCPATH/zh_CN.UTF-8"
fi
# Only Wine's commands get it (this shell cannot load it from LOCPATH).
zh() { env LC_ALL=zh_CN.UTF-8 "$@"; }

wine32_installed() {
  dpkg-query -W -f='${db:Status-Status}\n' wine32:i386 2>/dev/null | grep -qx installed
}

# A prefix made before wine32 was there cannot run 32-bit programs: one is
# only taken as ready once it was made with wine32 in place.
if [ ! -f "$WINEPREFIX/.vestrant-ready" ]; then
  wine32_installed || { echo "windows-test: wine32:i386 is not installed" >&2; exit 1; }
  t=$SECONDS
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  zh timeout 600 wineboot -i </dev/null >"$WIN_DIR/wineboot.log" 2>&1
  # Windows without a display: the null driver still gives real windows.
  zh timeout 120 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f </dev/null >>"$WIN_DIR/wineboot.log" 2>&1
  zh timeout 120 wineserver -w </dev/null >/dev/null 2>&1 || true
  touch "$WINEPREFIX/.vestrant-ready"
  echo "windows-test: Wine prefix $((SECONDS - t))s"
fi
[ "$DO_RUN" = 1 ] || exit 0

# One persistent server for the whole run (otherwise every test waits for the
# server of the one before to exit), stopped however the run ends. Its
# services are started here too: started by the first test, they would hold
# on to that test's output and ctest would wait for them.
stop_wineserver() { timeout 60 wineserver -k </dev/null >/dev/null 2>&1 || true; }
trap stop_wineserver EXIT
zh wineserver -p </dev/null >/dev/null 2>&1
zh timeout 300 wineboot </dev/null >/dev/null 2>&1

status=0
for triple in "${TRIPLES[@]}"; do
  t=$SECONDS
  if ! zh ctest --test-dir "$WIN_DIR/$triple" --output-on-failure --verbose --timeout 1800; then
    status=1
  fi
  echo "windows-test[$triple]: tests under Wine $((SECONDS - t))s"
done
exit $status
