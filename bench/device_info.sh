#!/usr/bin/env bash
# Figures for a Device Info run against pellator-sim paced at 9600 baud:
#  - the time per 45-register block at several poll periods, against the line's
#    own minimum (request 8 bytes + answer 95 bytes, 10 bits a byte, 9600 baud);
#  - the CPU time of one tick in pellator-cli (core and serial adapter; the
#    simulator runs in its own process), and the process's CPU use while
#    polling at the default period of 495 ms.
# Usage: bench/device_info.sh [BUILD_DIR]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build}/bin"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/prog"
cp "$bin/pellator-cli" "$work/prog/"
cp "$bin/Pel_Language_English.ini" "$work/prog/" 2>/dev/null || true

"$bin/pellator-sim" --baud 9600 >"$work/sim.out" 2>/dev/null &
for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.05; done
port="$(head -n 1 "$work/sim.out")"

line_min_ms=$(awk 'BEGIN { printf "%.1f", (8 + 95) * 10 * 1000 / 9600 }')
echo "line minimum per block: ${line_min_ms} ms (103 bytes at 9600 baud)"
echo
printf '%-10s %-12s %-14s %s\n' "period" "refreshes" "ms per block" "ratio to line minimum"
seconds=12
for period in ${PERIODS:-495 300 200 150 130 120}; do
  timeout -s INT $seconds "$work/prog/pellator-cli" --port "$port" --period "$period" \
    --timeout 60 info --follow >"$work/out.txt" 2>/dev/null || true
  refreshes=$(( $(wc -l <"$work/out.txt") / 14 ))
  if [ "$refreshes" -gt 0 ]; then
    # Each refresh reads two blocks; the identity blocks before the first are
    # counted too (four blocks for the first refresh).
    blocks=$(( 2 * refreshes + 2 ))
    awk -v s=$seconds -v b=$blocks -v p=$period -v r=$refreshes -v m=$line_min_ms \
      'BEGIN { t = s * 1000 / b; printf "%-10s %-12s %-14.1f %.2f\n", p " ms", r, t, t / m }'
  else
    printf '%-10s %-12s %-14s %s\n' "$period ms" 0 "-" "(no complete refresh: the answer needs longer than the period)"
  fi
done

echo
seconds=30
"$work/prog/pellator-cli" --port "$port" --timeout 120 info --follow >/dev/null 2>&1 &
cli_pid=$!
sleep 2  # past start-up
read -r -a before </proc/$cli_pid/stat
sleep $seconds
read -r -a after </proc/$cli_pid/stat
kill -INT $cli_pid; wait $cli_pid 2>/dev/null || true
hz=$(getconf CLK_TCK)
awk -v u0="${before[13]}" -v s0="${before[14]}" -v u1="${after[13]}" -v s1="${after[14]}" \
    -v hz="$hz" -v t=$seconds 'BEGIN {
  ticks = t * 1000 / 495; cpu = ((u1 - u0) + (s1 - s0)) * 1000 / hz;
  printf "default period 495 ms, %d s of polling: %.0f ticks, %.0f ms CPU (resolution %.0f ms)\n", t, ticks, cpu, 1000 / hz;
  printf "CPU per tick: %.2f ms\n", cpu / ticks;
  printf "process CPU use while polling: %.2f %%\n", cpu / (t * 10) }'
