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
source bench/lib.sh  # the working folder is the repository from here
mkdir -p "$work/prog"
cp "$bin/pellator-cli" "$work/prog/"
cp "$bin/Pel_Language_English.ini" "$work/prog/" 2>/dev/null || true

start_sim --baud 9600

line_min_ms=$(awk 'BEGIN { printf "%.1f", (8 + 95) * 10 * 1000 / 9600 }')
echo "line minimum per block: ${line_min_ms} ms (103 bytes at 9600 baud)"
echo
printf '%-10s %-12s %-14s %s\n' "period" "refreshes" "ms per block" "ratio to line minimum"
seconds=12
# The shortest period the tool accepts is 150 ms at 9600 baud: a shorter one
# is refused before the run.
for period in ${PERIODS:-495 300 200 150}; do
  set +e
  timeout -s INT $seconds "$work/prog/pellator-cli" --port "$port" --period "$period" \
    --timeout 60 --stats info --follow >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
  # A refresh is 14 lines, and a blank line between two.
  refreshes=$(( ($(wc -l <"$work/out.txt") + 1) / 15 ))
  # Stopped by the interrupt after showing values is a run that worked;
  # anything else measured nothing.
  if [ "$refreshes" -eq 0 ] || { [ $status -ne 0 ] && [ $status -ne 124 ] && [ $status -ne 130 ]; }; then
    echo "error: info --follow at $period ms failed (exit $status, $refreshes refreshes):" >&2
    cat "$work/err.txt" >&2
    exit 1
  fi
  # Every block answered, the identity blocks included, from the run's counters.
  blocks=$(awk '/^Sent/ { print $4 }' "$work/err.txt")
  [ -n "$blocks" ] && [ "$blocks" -gt 0 ] || { echo "error: no counters from the run at $period ms" >&2; exit 1; }
  awk -v s=$seconds -v b=$blocks -v p=$period -v r=$refreshes -v m=$line_min_ms \
    'BEGIN { t = s * 1000 / b; printf "%-10s %-12s %-14.1f %.2f\n", p " ms", r, t, t / m }'
done

echo
seconds=30
"$work/prog/pellator-cli" --port "$port" --timeout 120 info --follow >"$work/cpu.txt" 2>&1 &
cli_pid=$!
sleep 2  # past start-up
# Every thread's run time from the scheduler, in ns: the process's tick
# costs less than the 10 ms that /proc/PID/stat counts in.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s }'; }
c0=$(cpu_ns $cli_pid)
sleep $seconds
c1=$(cpu_ns $cli_pid)
kill -INT $cli_pid; wait $cli_pid 2>/dev/null || true
grep -q 'kWh' "$work/cpu.txt" || { echo "error: the CPU run showed no values:" >&2; cat "$work/cpu.txt" >&2; exit 1; }
[ -n "$c0" ] && [ -n "$c1" ] && [ "$c1" -gt "$c0" ] || { echo "error: no CPU figures for the run" >&2; exit 1; }
awk -v c0="$c0" -v c1="$c1" -v t=$seconds 'BEGIN {
  ticks = t * 1000 / 495; cpu = (c1 - c0) / 1e6;
  printf "default period 495 ms, %d s of polling: %.0f ticks, %.1f ms CPU (all threads)\n", t, ticks, cpu;
  printf "CPU per tick: %.3f ms\n", cpu / ticks;
  printf "process CPU use while polling: %.3f %%\n", cpu / (t * 10) }'
