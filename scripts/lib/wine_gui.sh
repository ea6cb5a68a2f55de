# Sourced by scripts/windows-gui-test.sh and bench/startup_wine.sh: Wine
# with real windows on a virtual X display.
#
#   wine_gui_session WIN_DIR NAME
#       sets the environment of the GUI prefix (WIN_DIR/wineprefix-gui, made
#       on first use), starts Xvfb on a free display and a wineserver that
#       stays up, and ends both when the calling script exits. NAME starts
#       its messages.
wine_gui_session() {
  local WIN_DIR=$1 NAME=$2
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
  [ -s "$XVFB_OUT" ] || { echo "$NAME: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$XVFB_OUT")"

  local t=$SECONDS
  if [ ! -f "$WINEPREFIX/.vestrant-gui-ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    timeout 600 wineboot -i </dev/null >"$WIN_DIR/wineboot-gui.log" 2>&1
    timeout 120 wineserver -w </dev/null >/dev/null 2>&1 || true
    touch "$WINEPREFIX/.vestrant-gui-ready"
  fi
  wineserver -p </dev/null >/dev/null 2>&1
  timeout 300 wineboot </dev/null >/dev/null 2>&1
  echo "$NAME: Wine prefix $((SECONDS - t))s"
}
