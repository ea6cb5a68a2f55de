#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the manager needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config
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

export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${PACKAGES[@]}"
