#!/usr/bin/env bash
# Builds, for one mingw-w64 target, the libraries Debian ships only as sources:
# a static libcurl (Schannel for TLS, no optional library) from Debian's own
# `curl` source package, and GoogleTest from /usr/src/googletest.
#   windows-deps.sh TRIPLE WINDOWS_DIR
# Everything lives under WINDOWS_DIR (a folder of the build): the private apt
# directory, the sources, the build trees and the install prefix
# WINDOWS_DIR/deps-TRIPLE. A prefix whose build finished is reused as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
TRIPLE=$1
WIN_DIR=$2
mkdir -p "$WIN_DIR"
WIN_DIR=$(cd "$WIN_DIR" && pwd)
PREFIX=$WIN_DIR/deps-$TRIPLE
TOOLCHAIN=$ROOT/cmake/toolchains/$TRIPLE.cmake
JOBS=${JOBS:-$(nproc)}

log() { echo "windows-deps[$TRIPLE]: $*"; }

# --- curl sources through apt-get source, with apt's state kept private ----
APT_DIR=$WIN_DIR/apt
SRC_DIR=$WIN_DIR/src

apt_private() {
  apt-get -q \
    -o Dir::Etc::SourceList="$APT_DIR/sources.list" \
    -o Dir::Etc::SourceParts="$APT_DIR/sources.list.d" \
    -o Dir::State::Lists="$APT_DIR/lists" \
    -o Dir::Cache="$APT_DIR/cache" \
    -o APT::Sandbox::User="$(id -un)" \
    "$@"
}

# deb-src twins of the machine's Debian deb entries: the same archive, suites
# and components, so the sources match the packages this machine installs.
write_source_entries() {
  mkdir -p "$APT_DIR/sources.list.d" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  : >"$APT_DIR/sources.list"
  local out=$APT_DIR/sources.list.d/debian-src.sources
  : >"$out"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk '
      function flush() {
        if (stanza != "" && types ~ /(^|[ \t])deb([ \t]|$)/ && uris ~ /debian/) printf "%s\n", stanza
        stanza = ""; types = ""; uris = ""
      }
      /^[ \t]*#/ { next }
      /^[ \t]*$/ { flush(); next }
      {
        line = $0
        if (tolower($1) == "types:") { types = $0; line = "Types: deb-src" }
        if (tolower($1) == "uris:") uris = $0
        stanza = stanza line "\n"
      }
      END { flush() }
    ' "$f" >>"$out"
  done
  if [ -f /etc/apt/sources.list ]; then
    grep -E '^[[:space:]]*deb[[:space:]]' /etc/apt/sources.list | grep debian |
      sed -E 's/^[[:space:]]*deb[[:space:]]/deb-src /' >"$APT_DIR/sources.list" || true
  fi
  if ! grep -q . "$out" && ! grep -q . "$APT_DIR/sources.list"; then
    echo "windows-deps: no Debian archive found in the apt sources of this machine" >&2
    exit 1
  fi
}

fetch_curl_source() {
  local found
  found=$(find "$SRC_DIR" -maxdepth 1 -type d -name 'curl-*' 2>/dev/null | sort | tail -n 1 || true)
  if [ -n "$found" ] && [ -f "$found/CMakeLists.txt" ] && [ -f "$SRC_DIR/.curl-unpacked" ]; then
    CURL_SRC=$found
    return
  fi
  log "fetching Debian's curl source package"
  write_source_entries
  apt_private update
  rm -rf "$SRC_DIR"
  mkdir -p "$SRC_DIR"
  (cd "$SRC_DIR" && apt_private source --only-source curl)
  CURL_SRC=$(find "$SRC_DIR" -maxdepth 1 -type d -name 'curl-*' | sort | tail -n 1)
  [ -n "$CURL_SRC" ] && [ -f "$CURL_SRC/CMakeLists.txt" ] || {
    echo "windows-deps: the curl source package did not unpack" >&2
    exit 1
  }
  touch "$SRC_DIR/.curl-unpacked"
}

# Try-runs would need Wine and a prefix: the libraries are configured without.
cross_cmake() {
  cmake -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_CROSSCOMPILING_EMULATOR= \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" "$@"
}

build_curl() {
  local stamp=$PREFIX/.curl-done
  fetch_curl_source
  local version
  version=$(basename "$CURL_SRC")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    log "libcurl ($version) already built"
    return
  fi
  log "building static libcurl from $version"
  local bdir=$WIN_DIR/deps-build/curl-$TRIPLE
  rm -rf "$bdir"
  cross_cmake -S "$CURL_SRC" -B "$bdir" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
    -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_USE_MBEDTLS=OFF -DCURL_USE_WOLFSSL=OFF \
    -DCURL_USE_BEARSSL=OFF -DCURL_USE_NSS=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBSSH=OFF \
    -DCURL_USE_GSSAPI=OFF -DCURL_ZLIB=OFF -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF \
    -DUSE_NGTCP2=OFF -DUSE_QUICHE=OFF -DUSE_MSH3=OFF -DUSE_LIBIDN2=OFF -DUSE_WIN32_IDN=OFF \
    -DUSE_LIBRTMP=OFF -DCURL_USE_LIBPSL=OFF -DCURL_DISABLE_LDAP=ON -DCURL_DISABLE_LDAPS=ON \
    -DENABLE_UNICODE=OFF -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none \
    >"$bdir.configure.log" 2>&1 || { cat "$bdir.configure.log" >&2; exit 1; }
  cmake --build "$bdir" --parallel "$JOBS" >"$bdir.build.log" 2>&1 || { tail -n 50 "$bdir.build.log" >&2; exit 1; }
  cmake --install "$bdir" >/dev/null
  echo "$version" >"$stamp"
}

build_gtest() {
  local stamp=$PREFIX/.gtest-done
  local src=/usr/src/googletest
  local version
  version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null || echo unknown)
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    log "GoogleTest ($version) already built"
    return
  fi
  log "building GoogleTest $version"
  local bdir=$WIN_DIR/deps-build/gtest-$TRIPLE
  rm -rf "$bdir"
  cross_cmake -S "$src" -B "$bdir" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    >"$bdir.configure.log" 2>&1 || { cat "$bdir.configure.log" >&2; exit 1; }
  cmake --build "$bdir" --parallel "$JOBS" >"$bdir.build.log" 2>&1 || { tail -n 50 "$bdir.build.log" >&2; exit 1; }
  cmake --install "$bdir" >/dev/null
  echo "$version" >"$stamp"
}

mkdir -p "$PREFIX" "$WIN_DIR/deps-build"
build_gtest
build_curl
