#!/usr/bin/env bash
# Figures of a production batch (a program that prints them, not a test):
# 1, 4 and 16 simulated inverters paced at 9600 baud flash the same 64 KiB
# image at once, each unit's time against a single flash of the same image
# in the same run, and the CPU the batch costs per unit (the batch process
# and its units, not the simulators).
# Usage: bench/batch.sh [BUILD_DIR]   (default build); SIZES="1 4 16" in the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(cd "${1:-build}/bin" && pwd)"
sizes=${SIZES:-"1 4 16"}
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/prog"
cp "$bin/pellator-cli" "$bin/Pel_Language_English.ini" "$work/prog/"
cli="$work/prog/pellator-cli"
head -c 65536 /dev/urandom >"$work/fw.bin"

largest=0
for n in $sizes; do [ "$n" -gt "$largest" ] && largest=$n; done
for i in $(seq "$largest"); do
  "$bin/pellator-sim" --baud 9600 --firmware-out "$work/img$i.bin" >"$work/sim$i.out" 2>/dev/null &
done
ports=()
for i in $(seq "$largest"); do
  for _ in $(seq 100); do [ -s "$work/sim$i.out" ] && break; sleep 0.05; done
  ports+=("$(head -n 1 "$work/sim$i.out")")
done

# seconds of user and system time the command and its children took, then its wall time
cpu_of() { /usr/bin/env time -f "%U %S %e" -o "$work/time" "$@" >"$work/out.json" 2>"$work/err" ||
  { echo "error: $* failed:" >&2; cat "$work/out.json" "$work/err" >&2; exit 1; }; }

single_wall=""
echo "Flashing a 64 KiB image (binary loader) at 9600 baud; one process per unit"
echo
echo "| units | single flash | each unit of the batch: min / median / max | max against single | CPU per unit |"
echo "|---|---|---|---|---|"
cpu_of "$cli" --json --port "${ports[0]}" flash "$work/fw.bin"
single_wall=$(awk '{ print $3 }' "$work/time")
grep -q '"status":"Update OK"' "$work/out.json" || { echo "error: the single flash failed" >&2; exit 1; }
for n in $sizes; do
  args=()
  for i in $(seq 0 $((n - 1))); do args+=(--port "${ports[$i]}"); done
  cpu_of "$cli" --json --log "$work/log.csv" "${args[@]}" flash "$work/fw.bin"
  fails=$(grep -vc '"status":"ok"' "$work/out.json" || true)
  [ "$fails" -eq 0 ] || { echo "error: $fails of $n units failed:" >&2; cat "$work/out.json" >&2; exit 1; }
  for i in $(seq 1 "$n"); do cmp -s "$work/fw.bin" <(head -c 65536 "$work/img$i.bin") ||
    { echo "error: unit $i programmed another image" >&2; exit 1; }; done
  python3 - "$work/out.json" "$single_wall" "$n" "$work/time" <<'PY'
import json, sys
times = sorted(json.loads(l)['seconds'] for l in open(sys.argv[1]) if l.strip())
single = float(sys.argv[2]); n = int(sys.argv[3])
user, system, wall = map(float, open(sys.argv[4]).read().split())
med = times[len(times) // 2]
print(f"| {n} | {single:.1f} s | {times[0]:.1f} / {med:.1f} / {times[-1]:.1f} s | "
      f"{(times[-1] / single - 1) * 100:+.2f} % | {(user + system) / n:.2f} s |")
PY
done
echo
echo "(single flash: the wall time of one pellator-cli flash; each unit: its own time as the"
echo " batch measured it; CPU per unit: user + system time of the batch and its units / units)"
