# Shared by the bench scripts, sourced once $bin (the build's programs) and
# $work (a scratch folder) are set.

# start_sim ARGS...: pellator-sim with ARGS in the background; $port is its
# device. A simulator that prints no device ends the bench.
start_sim() {
  "$bin/pellator-sim" "$@" >"$work/sim.out" 2>/dev/null &
  for _ in $(seq 100); do [ -s "$work/sim.out" ] && break; sleep 0.05; done
  port="$(head -n 1 "$work/sim.out")"
  [ -e "$port" ] || { echo "error: the simulator did not start" >&2; exit 1; }
}

# min and median of the numbers on standard input
stats() { sort -g | awk '{ v[NR] = $1 } END {
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%s %s\n", v[1], m }'; }
