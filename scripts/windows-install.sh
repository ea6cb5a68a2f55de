#!/usr/bin/env bash
# Installs what the Windows build and its tests need: Debian's mingw-w64 cross
# compilers, Wine for both architectures, the Chinese locale's sources, apt-get
# source's tools and Xvfb (the list is in scripts/install-deps.sh). Safe to run
# again: nothing is fetched when everything is already there.
set -euo pipefail
exec bash "$(dirname "$0")/install-deps.sh" --windows-only
