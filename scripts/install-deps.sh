#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the manager
# needs (the tests' Node.js peers come from install-peers.sh).
#   install-deps.sh                 the native build, its tests and the manager
#   install-deps.sh --windows       and the Windows build and its tests
#   install-deps.sh --windows-only  the Windows build and its tests alone
# Asks apt only for what is missing: nothing is fetched when everything is
# already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

NATIVE=(
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev zlib1g-dev libssl-dev nlohmann-json3-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  default-jdk-headless ecj
  python3 unzip zip procps
  zlib1g-dev libminizip-dev
  python3-aiosmtpd
  fonts-wqy-microhei
  clang libclang-rt-14-dev
)
# The cross compilers (the -posix ones have std::thread), Wine for both
# architectures, the sources of the Chinese locale Wine runs in, apt-get
# source's tools, and the virtual display of the Windows front end's tests.
WINDOWS=(
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix
  wine wine64 wine32:i386
  dpkg-dev
  locales
  xvfb xauth
)

# Node.js runs the third-party peers of the end-to-end tests (install-peers.sh):
# Debian's packages only where the machine has no node of its own.
if ! command -v node >/dev/null; then
  NATIVE+=(nodejs npm)
fi

case "${1:-}" in
  "") PACKAGES=("${NATIVE[@]}") ;;
  --windows) PACKAGES=("${NATIVE[@]}" "${WINDOWS[@]}") ;;
  --windows-only) PACKAGES=("${WINDOWS[@]}") ;;
  *) echo "usage: install-deps.sh [--windows|--windows-only]" >&2; exit 2 ;;
esac

installed() {
  dpkg-query -W -f='${db:Status-Status}\n' "$1" 2>/dev/null | grep -qx installed
}

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is there"
  exit 0
fi
echo "install-deps: installing ${missing[*]}"

export DEBIAN_FRONTEND=noninteractive
# wine32 is an i386 package: the architecture must be known before the update.
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
