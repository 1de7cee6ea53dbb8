#!/usr/bin/env bash
# Installs the packages, checks the code's layout, builds Pellator and runs
# every test: once in a normal build, once with the address and
# undefined-behaviour sanitizers; then a short run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen

# The code's layout first: it is the quickest check.
bash scripts/check-format.sh

bash scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

# The package as a user builds it with the README's commands, and what
# lintian and the desktop's validators say of it.
bash scripts/check-release.sh

bash scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLATOR_SANITIZE=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" --timeout 900 -LE no-sanitize
# Every fuzz target for a few seconds, built with clang and libFuzzer.
bash scripts/test-fuzz.sh
# Windows: the core, the simulator library and their tests cross-built with
# mingw-w64 and run under wine (a prefix of the build's own, no display).
bash scripts/test-windows.sh

echo "All tests passed."
