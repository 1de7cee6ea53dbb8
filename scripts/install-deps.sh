#!/usr/bin/env bash
# Installs what Pellator needs to build, run and test on Debian 12.
# Uses sudo when not run as root; does nothing when everything is present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  qt6-base-dev qt6-serialport-dev libgl-dev
  libgtest-dev libgmock-dev googletest
  libmodbus-dev srecord socat python3 procps
  xvfb xauth poppler-utils
  fonts-liberation fonts-dejavu-core fonts-wqy-microhei
  clang clang-format libclang-rt-14-dev
  # The Windows cross build: mingw-w64 (posix threads), wine to run its
  # tests, NSIS to check the installer script.
  g++-mingw-w64-x86-64-posix wine wine64 nsis
  # The package checks: man pages, lintian, AppStream, the desktop entry; Qt's translations.
  man-db bsdextrautils lintian appstream desktop-file-utils qt6-translations-l10n
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root (no sudo found)." >&2; exit 1; }
  sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
