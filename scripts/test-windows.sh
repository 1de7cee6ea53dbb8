#!/usr/bin/env bash
# Cross-builds the core, the simulator library and every core test for
# Windows x86-64 with mingw-w64 into build-windows/ (or the directory given as
# $1), runs them under wine, compiles the Windows branches of the Qt code and
# checks the installer script with makensis.
# The wine prefix is the build's own, made on the first run; no display is
# needed for console programs.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-windows}"
unset DISPLAY
export WINEDEBUG=-all WINEPREFIX="$PWD/$dir/wine-prefix"
start=$SECONDS
cmake -S . -B "$dir" -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DPELLATOR_GUI=OFF -DPELLATOR_GTEST_SOURCE=/usr/src/googletest >/dev/null
stage="$(mktemp -d)"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$stage"' EXIT
# One wine server and its services for the whole run, started with their
# output away from the tests': a service started by a test would hold that
# test's output open (ctest then waits for it), and a server that quits
# between two tests can fail the next one's start. The first start makes the
# prefix.
# The server works in the prefix's folder, which a clean machine has not made yet.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null
cmake --build "$dir" -j "$(nproc)"
built=$SECONDS
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 600

# The Qt code (window, adapters, command line) cannot be linked here: Debian
# has no Qt for mingw. Its Windows branches are compiled against the build
# machine's Qt headers, which check every name and type they use.
qt=/usr/include/x86_64-linux-gnu/qt6
qtIncludes=()
for m in "" QtCore QtGui QtWidgets QtPrintSupport QtSerialPort QtNetwork; do
  qtIncludes+=(-isystem "$qt/$m")
done
git ls-files 'platform/*.cpp' 'gui/*.cpp' 'cli/*.cpp' | xargs -P "$(nproc)" -I{} \
  x86_64-w64-mingw32-g++-posix -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror \
  "${qtIncludes[@]}" -Icore -I"$dir/version" -Iplatform -Igui -Icli {}
# The installer script, against a stand-in for the deployed folder: its
# syntax and every instruction it holds, in a third of a second.
mkdir -p "$stage/files/platforms"
touch "$stage/files/pellator.exe" "$stage/files/pellator-cli.exe" "$stage/files/platforms/qwindows.dll"
cp lang/*.ini "$stage/files/"
makensis -V2 "-DSTAGE_DIR=$stage/files" "-DOUT_FILE=$stage/Pellator-check.exe" packaging/windows/pellator.nsi
echo "Windows: $((built - start)) s to build, $((SECONDS - built)) s to test and check."
