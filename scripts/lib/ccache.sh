# Sourced by the build scripts: a compiler cache whose folder lives outside
# the clone, so a fresh machine starts it cold and every later build on the
# same machine (another clone, a CI run, a sanitizer tree) reuses it.
#   VESTRANT_CCACHE=0      builds without it
#   VESTRANT_CCACHE_DIR    another folder (default ~/.cache/vestrant/ccache)
# Sets CCACHE_LAUNCHER_ARGS, the CMake arguments that put it in front of the
# compilers (empty when ccache is not installed or turned off).
CCACHE_LAUNCHER_ARGS=(-DCMAKE_CXX_COMPILER_LAUNCHER= -DCMAKE_C_COMPILER_LAUNCHER=)
if [ "${VESTRANT_CCACHE:-1}" != "0" ] && command -v ccache >/dev/null 2>&1; then
  export CCACHE_DIR=${VESTRANT_CCACHE_DIR:-${CCACHE_DIR:-${XDG_CACHE_HOME:-${HOME:-/tmp}/.cache}/vestrant/ccache}}
  # Paths below the clone are hashed relative to it, and the build folder's
  # own path is left out, so two clones share their results.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
  export CCACHE_NOHASHDIR=1
  export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-8G}
  mkdir -p "$CCACHE_DIR" 2>/dev/null || true
  if [ -w "$CCACHE_DIR" ]; then
    CCACHE_LAUNCHER_ARGS=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
fi
