#!/usr/bin/env bash
# The snapshot's time against the line time of the exchanges it made, both
# from the same runs: pellator-cli snapshot against pellator-sim paced at
# 9600 baud on a pty. The line time is worked out from the frames the run's
# trace shows: every byte of every request and answer at ten bits a byte,
# and the 3.5 characters of silence after each frame. Two figures per run:
# the whole process (start-up included) and its exchanges alone (the first
# request written to the last answer whole). Every run must succeed (exit 0,
# every request answered, the serial number printed) or the bench fails.
# Usage: bench/snapshot.sh [BUILD_DIR]   (default build); RUNS (7), PERIOD (495).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(cd "${1:-build}/bin" && pwd)"
runs=${RUNS:-7}
period=${PERIOD:-495}
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
source bench/lib.sh  # the working folder is the repository from here

printf 'holding 23 text = "BENCH00001"\n' >"$work/registers.txt"
start_sim --baud 9600 --registers "$work/registers.txt"

: >"$work/runs.txt"
for r in $(seq "$runs"); do
  t0=$(date +%s%N)
  set +e
  "$bin/pellator-cli" --port "$port" --period "$period" --stats --trace "$work/trace.txt" \
    snapshot >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
  t1=$(date +%s%N)
  if [ $status -ne 0 ] || ! grep -q '^Identity .*BENCH00001$' "$work/out.txt"; then
    echo "error: snapshot run $r failed (exit $status):" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  read -r sent accepted < <(awk '/^Sent/ { print $2, $4 }' "$work/err.txt")
  if [ -z "$sent" ] || [ "$sent" != "$accepted" ]; then
    echo "error: snapshot run $r: $sent requests sent, $accepted answers accepted" >&2
    exit 1
  fi
  # Trace lines: "<ms> ms TX|RX <bytes> ...".
  awk -v wall=$(( (t1 - t0) / 1000 )) '
    $3 == "TX" || $3 == "RX" {
      bytes += $4
      if ($3 == "TX") { ++frames; if (first == "") first = $1 }
      if ($3 == "RX") last = $1
    }
    END {
      # 10 bits a byte at 9600 baud, 3.5 characters of silence after each
      # request and each answer.
      line = (bytes * 10 + frames * 2 * 35) * 1000 / 9600
      printf "wall_ms %.1f exchanges_ms %.1f line_ms %.1f requests %d\n",
        wall / 1000, last - first + 1, line, frames
    }' "$work/trace.txt" >>"$work/runs.txt"
done

field() { awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1) }' "$work/runs.txt"; }
read -r wmin wmed < <(field wall_ms | stats)
read -r emin emed < <(field exchanges_ms | stats)
read -r lmin lmed < <(field line_ms | stats)
read -r qmin qmed < <(field requests | stats)

echo "$runs snapshots at period $period ms against pellator-sim --baud 9600; min / median"
echo
echo "| what | Pellator | line time of its exchanges, same runs | ratio | goal |"
echo "|---|---|---|---|---|"
awk -v a="$wmin" -v b="$wmed" -v c="$lmin" -v d="$lmed" -v q="$qmed" 'BEGIN {
  printf "| `pellator-cli snapshot`, whole process | %.0f / %.0f ms | %.0f / %.0f ms (%d requests) | %.2f / %.2f × | ≤ 1.2 × |\n",
  a, b, c, d, q, a / c, b / d }'
awk -v a="$emin" -v b="$emed" -v c="$lmin" -v d="$lmed" 'BEGIN {
  printf "| `pellator-cli snapshot`, first request to last answer | %.0f / %.0f ms | %.0f / %.0f ms | %.2f / %.2f × | – |\n",
  a, b, c, d, a / c, b / d }'
