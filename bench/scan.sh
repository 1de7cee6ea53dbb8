#!/usr/bin/env bash
# The address scan's time against the line time of the exchanges it made,
# both from the same runs: pellator-cli scan over a range of a line where
# pellator-sim --baud 9600 answers as a few units on a pty and the other
# addresses stay silent. The line time is worked out from the frames each
# run's trace shows: an answered request is its request and its answer at
# ten bits a byte with 3.5 characters of silence after each; an unanswered
# one is its request, the bound it waits out (300 ms from the request) and
# the 3.5 characters after it. Figures: the whole process (start-up
# included), and the time from one request to the next for an address that
# answered and for one that stayed silent. Every run must succeed (exit 0,
# exactly the units present listed, every address asked once and judged) or
# the bench fails.
# Usage: bench/scan.sh [BUILD_DIR]   (default build); RUNS (5), UNITS (3,7,12), FROM (1), TO (12).
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(cd "${1:-build}/bin" && pwd)"
runs=${RUNS:-5}
units=${UNITS:-3,7,12}
from=${FROM:-1}
to=${TO:-12}
bound_ms=300
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
source bench/lib.sh  # the working folder is the repository from here

start_sim --baud 9600 --addr "$units"

# The units the scan must list: those of the line inside the range.
expected="$(tr ',' '\n' <<<"$units" | awk -v f="$from" -v t="$to" '$1 >= f && $1 <= t' | sort -n)"
present=$(grep -c . <<<"$expected" || true)
addresses=$((to - from + 1))
if [ "$present" -lt 1 ] || [ "$present" -ge "$addresses" ]; then
  echo "error: the range $from..$to must hold some of the units $units and some silent addresses" >&2
  exit 1
fi

: >"$work/runs.txt"
for r in $(seq "$runs"); do
  t0=$(date +%s%N)
  set +e
  "$bin/pellator-cli" --port "$port" --stats --trace "$work/trace.txt" --json \
    scan --from "$from" --to "$to" >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
  t1=$(date +%s%N)
  listed="$(sed -n 's/^{"addr":\([0-9]*\),"serial":"PS24A[0-9]*",.*/\1/p' "$work/out.txt" | sort -n)"
  if [ $status -ne 0 ] || [ "$listed" != "$expected" ] || [ "$(grep -c . "$work/out.txt")" -ne "$present" ]; then
    echo "error: scan run $r failed (exit $status), listed:" >&2
    cat "$work/out.txt" "$work/err.txt" >&2
    exit 1
  fi
  read -r sent accepted noanswer < <(awk '/^Sent/ { print $2, $4, $8 }' "$work/err.txt")
  if [ "$sent" != "$addresses" ] || [ "$accepted" != "$present" ] ||
    [ "$noanswer" != $((addresses - present)) ]; then
    echo "error: scan run $r: $sent requests sent, $accepted answers accepted, $noanswer unanswered" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  # Trace lines: "<ms> ms TX|RX <bytes> ...". A request is answered when an
  # answer follows it before the next request.
  awk -v wall=$(( (t1 - t0) / 1000 )) -v bound="$bound_ms" '
    function close_request() {
      if (tx == "") return
      if (rx > 0) { line += (txbytes + rx) * 10 * 1000 / 9600 + 2 * gap; ++answered }
      else { line += txbytes * 10 * 1000 / 9600 + bound + gap; ++silent }
    }
    BEGIN { gap = 35 * 1000 / 9600; tx = "" }
    $3 == "TX" {
      if (tx != "") {
        if (rx > 0) { sa += $1 - tx; ++na } else { ss += $1 - tx; ++ns }
      }
      close_request()
      tx = $1; txbytes = $4; rx = 0; ++requests
    }
    $3 == "RX" { rx += $4; ++reads }
    END {
      close_request()
      printf "wall_ms %.1f line_ms %.1f requests %d answered %d silent %d reads %d answered_ms %.1f silent_ms %.1f\n",
        wall / 1000, line, requests, answered, silent, reads, na ? sa / na : 0, ns ? ss / ns : 0
    }' "$work/trace.txt" >>"$work/runs.txt"
  # An answer is normally read whole: one read for each answered request.
  reads=$(tail -n 1 "$work/runs.txt" | awk '{ for (i = 1; i < NF; ++i) if ($i == "reads") print $(i + 1) }')
  [ "$reads" = "$present" ] || echo "note: scan run $r took its $present answers in $reads reads" >&2
done

field() { awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1) }' "$work/runs.txt"; }
read -r wmin wmed < <(field wall_ms | stats)
read -r lmin lmed < <(field line_ms | stats)
read -r amin amed < <(field answered_ms | stats)
read -r smin smed < <(field silent_ms | stats)
read -r _ rmed < <(field reads | stats)

# The line time of one answered and one silent address: 8 + 95 bytes and two
# gaps; 8 bytes, the bound and a gap.
answered_line=$(awk 'BEGIN { printf "%.1f", (8 + 95) * 10 * 1000 / 9600 + 2 * 35 * 1000 / 9600 }')
silent_line=$(awk -v b="$bound_ms" 'BEGIN { printf "%.1f", 8 * 10 * 1000 / 9600 + b + 35 * 1000 / 9600 }')

echo "$runs scans of addresses $from to $to ($present units answering, $((addresses - present)) silent) against pellator-sim --baud 9600; min / median"
echo
echo "| what | Pellator | line time of its exchanges, same runs | ratio | goal |"
echo "|---|---|---|---|---|"
awk -v a="$wmin" -v b="$wmed" -v c="$lmin" -v d="$lmed" -v n="$addresses" -v f="$from" -v t="$to" 'BEGIN {
  printf "| `pellator-cli scan --from %d --to %d`, whole process | %.0f / %.0f ms | %.0f / %.0f ms (%d requests) | %.2f / %.2f × | ≤ 1.2 × |\n",
  f, t, a, b, c, d, n, a / c, b / d }'
awk -v a="$amin" -v b="$amed" -v c="$answered_line" 'BEGIN {
  printf "| an address that answers, request to next request | %.0f / %.0f ms | %.1f ms | %.2f / %.2f × | – |\n",
  a, b, c, a / c, b / c }'
awk -v a="$smin" -v b="$smed" -v c="$silent_line" 'BEGIN {
  printf "| a silent address, request to next request | %.0f / %.0f ms | %.1f ms | %.2f / %.2f × | – |\n",
  a, b, c, a / c, b / c }'
echo
echo "Reads that brought bytes, median per run: $rmed for $present answers."
