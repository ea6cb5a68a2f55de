#!/usr/bin/env bash
# Builds, for one mingw-w64 target, the libraries Debian ships only as sources:
# a static libcurl (Schannel for TLS, no optional library) from Debian's own
# `curl` source package, static zlib and minizip (the world backups) from the
# `zlib` and `minizip` source packages, and GoogleTest from /usr/src/googletest.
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

APT_UPDATED=
apt_update_once() {
  if [ -z "$APT_UPDATED" ]; then
    write_source_entries
    apt_private update
    APT_UPDATED=1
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
  apt_update_once
  mkdir -p "$SRC_DIR"
  find "$SRC_DIR" -maxdepth 1 -name 'curl*' -exec rm -rf {} +
  rm -f "$SRC_DIR/.curl-unpacked"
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

# One source package unpacked into SRC_DIR/NAME; its folder in PKG_SRC.
fetch_source_package() {
  local name=$1 marker=$2
  local dir=$SRC_DIR/$name
  local found
  found=$(find "$dir" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | sort | tail -n 1 || true)
  if [ -n "$found" ] && [ -f "$found/$marker" ] && [ -f "$dir/.unpacked" ]; then
    PKG_SRC=$found
    return
  fi
  log "fetching Debian's $name source package"
  apt_update_once
  rm -rf "$dir"
  mkdir -p "$dir"
  # A version that the mirror lists but cannot serve (a security update's
  # sources, say) gives way to the next older one it has.
  if ! (cd "$dir" && apt_private source --only-source "$name"); then
    local version fetched=
    for version in $(apt-cache -o Dir::Etc::SourceList="$APT_DIR/sources.list" \
        -o Dir::Etc::SourceParts="$APT_DIR/sources.list.d" -o Dir::State::Lists="$APT_DIR/lists" \
        -o Dir::Cache="$APT_DIR/cache" showsrc "$name" 2>/dev/null |
        awk '/^Package: /{p=$2} /^Version: /{if (p == "'"$name"'") print $2}' | sort -u -V -r); do
      rm -rf "$dir"
      mkdir -p "$dir"
      log "trying $name $version"
      if (cd "$dir" && apt_private source --only-source "$name=$version"); then
        fetched=1
        break
      fi
    done
    [ -n "$fetched" ] || { echo "windows-deps: no version of $name could be fetched" >&2; exit 1; }
  fi
  PKG_SRC=$(find "$dir" -mindepth 1 -maxdepth 1 -type d | sort | tail -n 1)
  [ -n "$PKG_SRC" ] && [ -f "$PKG_SRC/$marker" ] || {
    echo "windows-deps: the $name source package did not unpack" >&2
    exit 1
  }
  touch "$dir/.unpacked"
}

# Static zlib, installed as libz.a so that FindZLIB and -lz find it.
build_zlib() {
  local stamp=$PREFIX/.zlib-done
  fetch_source_package zlib zlib.h
  local version
  version=$(basename "$PKG_SRC")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    log "zlib ($version) already built"
    return
  fi
  log "building static zlib from $version"
  local bdir=$WIN_DIR/deps-build/zlib-$TRIPLE
  rm -rf "$bdir"
  mkdir -p "$bdir" "$PREFIX/include" "$PREFIX/lib"
  # The library's sources, as zlib's own mingw makefile takes them (Debian's
  # source leaves that makefile out).
  local f objs=()
  for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees \
           trees uncompr zutil; do
    "$TRIPLE-gcc" -O2 -I"$PKG_SRC" -c "$PKG_SRC/$f.c" -o "$bdir/$f.o" \
      >>"$bdir.build.log" 2>&1 || { tail -n 50 "$bdir.build.log" >&2; exit 1; }
    objs+=("$bdir/$f.o")
  done
  rm -f "$PREFIX/lib/libz.a"
  "$TRIPLE-ar" rcs "$PREFIX/lib/libz.a" "${objs[@]}"
  cp "$PKG_SRC/zlib.h" "$PKG_SRC/zconf.h" "$PREFIX/include/"
  echo "$version" >"$stamp"
}

# Static minizip (zip, unzip and the I/O table; no file-name or crypt extras).
build_minizip() {
  local stamp=$PREFIX/.minizip-done
  fetch_source_package minizip zip.c
  local version
  version=$(basename "$PKG_SRC")
  if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
    log "minizip ($version) already built"
    return
  fi
  log "building static minizip from $version"
  local bdir=$WIN_DIR/deps-build/minizip-$TRIPLE
  rm -rf "$bdir"
  mkdir -p "$bdir" "$PREFIX/include/minizip" "$PREFIX/lib"
  local f
  for f in ioapi zip unzip; do
    "$TRIPLE-gcc" -O2 -DNOCRYPT -DNOUNCRYPT -I"$PREFIX/include" -c "$PKG_SRC/$f.c" -o "$bdir/$f.o" \
      >>"$bdir.build.log" 2>&1 || { tail -n 50 "$bdir.build.log" >&2; exit 1; }
  done
  rm -f "$PREFIX/lib/libminizip.a"
  "$TRIPLE-ar" rcs "$PREFIX/lib/libminizip.a" "$bdir/ioapi.o" "$bdir/zip.o" "$bdir/unzip.o"
  cp "$PKG_SRC/ioapi.h" "$PKG_SRC/zip.h" "$PKG_SRC/unzip.h" "$PREFIX/include/minizip/"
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
build_zlib
build_minizip
