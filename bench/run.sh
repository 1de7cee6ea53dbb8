#!/usr/bin/env bash
# The figures of the window and the CLI, each against its peer measured in the
# same run, with min and median over the repeats, printed as a Markdown table:
#  - the window's UI-thread CPU per poll tick while it polls the Device Info
#    page at 495 ms against pellator-sim paced at 9600 baud, against a bare
#    Qt Widgets window measured the same way (the thread's own scheduler
#    figures, /proc/self/task/TID/schedstat); the same with the line monitor
#    open and following every new line, in runs of MONITOR_SECONDS (60): once
#    with its ring of frames filling from empty, once with the ring full from
#    the start (each new frame pushes the oldest out), each against the
#    window with the monitor closed, CPU and wake-ups per tick; with the trend
#    window open on three quantities and a CSV log running (the last ten
#    minutes in view, and a day kept with the whole day in view);
#  - the trend's redraw of a day of three quantities against painting the
#    main window;
#  - pellator-cli info --follow: the CPU of all its threads per tick;
#  - start of the process to the first painted window, against the bare window.
# Runs headless on the offscreen platform.
# Usage: bench/run.sh [BUILD_DIR]   (default build)
#   REPEATS (3), SECONDS_PER_RUN (20), MONITOR_SECONDS (60) and STARTS (21) in
#   the environment.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(cd "${1:-build}/bin" && pwd)"
repeats=${REPEATS:-3}
seconds=${SECONDS_PER_RUN:-20}
monitor_seconds=${MONITOR_SECONDS:-60}
starts=${STARTS:-21}
export QT_QPA_PLATFORM=offscreen
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT
source bench/lib.sh  # the working folder is the repository from here
mkdir -p "$work/prog"
cp "$bin/pellator-cli" "$work/prog/"
cp "$bin/Pel_Language_English.ini" "$work/prog/"

start_sim --baud 9600

field() { awk -v k="$1" '{ for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1) }'; }

: >"$work/poll.txt"
for r in $(seq "$repeats"); do
  # "closed" is the window with the monitor closed over the monitor's span,
  # measured right before the two monitor runs: each of their ratios is taken
  # against the closed run of the same repeat, so that what the machine does
  # meanwhile moves both sides alike.
  for kind in pellator closed monitor monitor-full trend trend-day bare; do
    span=$seconds
    case $kind in closed | monitor*) span=$monitor_seconds ;; esac
    what=$kind
    [ "$kind" = closed ] && what=pellator
    "$bin/window_bench" poll "$what" "$port" "$span" 495 2>"$work/poll.err" >"$work/run.txt" || {
      echo "error: window_bench poll $kind failed:" >&2
      cat "$work/poll.err" >&2
      exit 1
    }
    if [ "$kind" = closed ]; then sed 's/^pellator/closed/' "$work/run.txt"; else cat "$work/run.txt"; fi >>"$work/poll.txt"
  done
  echo "window polling run $r of $repeats done" >&2
done

# The CLI: every thread's run time from the scheduler, over the same span.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { print s }'; }
: >"$work/cli.txt"
for r in $(seq "$repeats"); do
  "$work/prog/pellator-cli" --port "$port" --timeout 120 info --follow >"$work/cli.out" 2>&1 &
  cli=$!
  sleep 3  # past start-up and the identity blocks
  c0=$(cpu_ns $cli); t0=$(date +%s%N)
  sleep "$seconds"
  c1=$(cpu_ns $cli); t1=$(date +%s%N)
  kill -INT $cli; wait $cli 2>/dev/null || true
  # A run that showed no live values measured nothing worth a figure.
  grep -q 'kWh' "$work/cli.out" || { echo "error: pellator-cli info --follow showed no values:" >&2; cat "$work/cli.out" >&2; exit 1; }
  awk -v c0="$c0" -v c1="$c1" -v t0="$t0" -v t1="$t1" 'BEGIN {
    ticks = (t1 - t0) / 1e6 / 495; printf "cpu_ms_per_tick %.4f core_percent %.4f\n",
    (c1 - c0) / 1e6 / ticks, (c1 - c0) / (t1 - t0) * 100 }' >>"$work/cli.txt"
  echo "CLI run $r of $repeats done" >&2
done

"$bin/window_bench" startup "$starts" 2>"$work/startup.err" >"$work/startup.txt" || {
  echo "error: window_bench startup failed:" >&2
  cat "$work/startup.err" >&2
  exit 1
}
"$bin/window_bench" redraw 20 >"$work/redraw.txt" || { echo "error: window_bench redraw failed" >&2; exit 1; }

read -r wmin wmed < <(grep '^pellator' "$work/poll.txt" | field cpu_ms_per_tick | stats)
read -r bmin bmed < <(grep '^bare' "$work/poll.txt" | field cpu_ms_per_tick | stats)
read -r wpmin wpmed < <(grep '^pellator' "$work/poll.txt" | field core_percent | stats)
read -r bpmin bpmed < <(grep '^bare' "$work/poll.txt" | field core_percent | stats)
read -r wkmin wkmed < <(grep '^pellator' "$work/poll.txt" | field wakeups_per_tick | stats)
read -r mmin mmed < <(grep '^monitor ' "$work/poll.txt" | field cpu_ms_per_tick | stats)
read -r mfmin mfmed < <(grep '^monitor-full ' "$work/poll.txt" | field cpu_ms_per_tick | stats)
read -r mkmin mkmed < <(grep '^monitor ' "$work/poll.txt" | field wakeups_per_tick | stats)
read -r mfkmin mfkmed < <(grep '^monitor-full ' "$work/poll.txt" | field wakeups_per_tick | stats)
read -r kmin kmed < <(grep '^closed ' "$work/poll.txt" | field cpu_ms_per_tick | stats)
read -r kkmin kkmed < <(grep '^closed ' "$work/poll.txt" | field wakeups_per_tick | stats)
# KIND KEY: the ratio of each KIND run to the closed run of its own repeat.
paired() {
  paste <(grep "^$1 " "$work/poll.txt" | field "$2") <(grep '^closed ' "$work/poll.txt" | field "$2") |
    awk '{ print $1 / $2 }' | stats
}
read -r rmin rmed < <(paired monitor cpu_ms_per_tick)
read -r rfmin rfmed < <(paired monitor-full cpu_ms_per_tick)
read -r rkmin rkmed < <(paired monitor wakeups_per_tick)
read -r rfkmin rfkmed < <(paired monitor-full wakeups_per_tick)
read -r tmin tmed < <(grep '^trend ' "$work/poll.txt" | field cpu_ms_per_tick | stats)
read -r dmin dmed < <(grep '^trend-day ' "$work/poll.txt" | field cpu_ms_per_tick | stats)
read -r cmin cmed < <(field cpu_ms_per_tick <"$work/cli.txt" | stats)
read -r cpmin cpmed < <(field core_percent <"$work/cli.txt" | stats)
read -r smin smed < <(grep '^startup run' "$work/startup.txt" | field pellator_ms | stats)
read -r sbmin sbmed < <(grep '^startup run' "$work/startup.txt" | field bare_ms | stats)
read -r srmin srmed < <(grep '^startup pellator' "$work/startup.txt" |
  awk '{ for (i = 1; i < NF; ++i) if ($i == "ratio") print $(i + 2), $(i + 4) }')
if grep -q 'serial <none>' "$work/poll.txt"; then
  echo "error: a window polling run showed no values; its figures mean nothing:" >&2
  grep 'serial <none>' "$work/poll.txt" >&2
  exit 1
fi

echo "$repeats polling runs of $seconds s each at 495 ms (the monitor's, open and closed, $monitor_seconds s), $starts starts; min / median"
echo "(the monitor's ratios: each run against the closed run of its own repeat, min / median of those ratios)"
echo
echo "| what | Pellator | peer in the same run | Pellator − peer | goal |"
echo "|---|---|---|---|---|"
awk -v a="$wmin" -v b="$wmed" -v c="$bmin" -v d="$bmed" 'BEGIN {
  printf "| window: UI-thread CPU per poll tick | %.3f / %.3f ms | bare window: %.3f / %.3f ms | %.3f ms | ≤ 0.2 ms |\n",
  a, b, c, d, b - d }'
awk -v a="$wpmin" -v b="$wpmed" -v c="$bpmin" -v d="$bpmed" 'BEGIN {
  printf "| window: UI thread, share of a core at 495 ms | %.3f / %.3f %% | bare window: %.3f / %.3f %% | %.3f %% | ≤ 0.1 %% |\n",
  a, b, c, d, b - d }'
awk -v a="$mmin" -v b="$mmed" -v c="$kmin" -v d="$kmed" -v r="$rmin" -v q="$rmed" 'BEGIN {
  printf "| window with the line monitor open and following, its ring filling: UI-thread CPU per poll tick | %.3f / %.3f ms | monitor closed, the same span: %.3f / %.3f ms | %.2f / %.2f × | ≤ 1.5 × |\n",
  a, b, c, d, r, q }'
awk -v a="$mfmin" -v b="$mfmed" -v c="$kmin" -v d="$kmed" -v r="$rfmin" -v q="$rfmed" 'BEGIN {
  printf "| the same with the ring full (each new frame pushes the oldest out) | %.3f / %.3f ms | monitor closed, the same span: %.3f / %.3f ms | %.2f / %.2f × | ≤ 1.5 × |\n",
  a, b, c, d, r, q }'
awk -v a="$mkmed" -v b="$mfkmed" -v c="$kkmin" -v d="$kkmed" -v r="$rkmed" -v q="$rfkmed" 'BEGIN {
  printf "| window with the line monitor open: UI-thread wake-ups per poll tick, ring filling / full (medians) | %.2f / %.2f | monitor closed, the same span: %.2f / %.2f | %.2f / %.2f × | ≤ 2 × |\n",
  a, b, c, d, r, q }'
awk -v a="$tmin" -v b="$tmed" -v c="$wmin" -v d="$wmed" 'BEGIN {
  printf "| window with the trend open on three quantities and a CSV log running: UI-thread CPU per poll tick | %.3f / %.3f ms | without them: %.3f / %.3f ms | %.3f ms | – |\n",
  a, b, c, d, b - d }'
awk -v a="$dmin" -v b="$dmed" -v c="$wmin" -v d="$wmed" 'BEGIN {
  printf "| the same with a day kept and the whole last day in view, following: UI-thread CPU per poll tick | %.3f / %.3f ms | without them: %.3f / %.3f ms | %.3f ms | – |\n",
  a, b, c, d, b - d }'
awk '{ for (i = 1; i < NF; ++i) v[$i] = $(i + 1) } END {
  printf "| trend redraw, a day of three quantities at 495 ms (%s refreshes, %s) | %.2f / %.2f ms | main window painted: %.2f / %.2f ms | %.2f ms | – |\n",
  v["refreshes"], v["size"], v["chart_min_ms"], v["chart_median_ms"], v["window_min_ms"], v["window_median_ms"],
  v["chart_median_ms"] - v["window_median_ms"] }' "$work/redraw.txt"
awk -v a="$wkmin" -v b="$wkmed" 'BEGIN {
  printf "| window: UI-thread wake-ups per poll tick | %.1f / %.1f | – | – | – |\n", a, b }'
awk -v a="$cmin" -v b="$cmed" -v c="$cpmin" -v d="$cpmed" 'BEGIN {
  printf "| `pellator-cli info --follow`: CPU per tick (all threads) | %.3f / %.3f ms (%.3f / %.3f %% of a core) | – | – | ≤ 0.2 ms |\n",
  a, b, c, d }'
awk -v a="$smin" -v b="$smed" -v c="$sbmin" -v d="$sbmed" -v r="$srmin" -v q="$srmed" 'BEGIN {
  printf "| start to first painted window | %.1f / %.1f ms | bare window: %.1f / %.1f ms | ratio of mins %.2f ×, of medians %.2f × | ≤ 1.3 × |\n",
  a, b, c, d, r, q }'
