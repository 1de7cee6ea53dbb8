#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer (the "fuzz" preset, in
# build-fuzz/) and runs each for a few seconds from its corpus, so that a
# reader of outside input that crashes, leaks or trips a check on new input
# fails the run. What a target finds stays in build-fuzz/fuzz-found/TARGET;
# a crashing input is left as build-fuzz/crash-* with the target's report.
#   FUZZ_SECONDS=N  seconds per target (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${FUZZ_SECONDS:-5}"
cmake --preset fuzz >/dev/null
targets=()
for dir in tests/fuzz/corpus/*/; do
  targets+=("fuzz_$(basename "$dir")")
done
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]}"
for target in "${targets[@]}"; do
  corpus="tests/fuzz/corpus/${target#fuzz_}"
  found="build-fuzz/fuzz-found/${target#fuzz_}"
  mkdir -p "$found"
  echo "== $target, ${seconds} s"
  # The corpus in the source tree is read only; new finds go to $found.
  (cd build-fuzz && ASAN_OPTIONS=detect_leaks=1 "bin/$target" -max_total_time="$seconds" \
    -print_final_stats=0 "../$found" "../$corpus" 2>"../$found.log") ||
    { tail -n 40 "$found.log"; echo "FAIL: $target"; exit 1; }
  tail -n 1 "$found.log"
done
echo "Fuzz targets ran clean."
