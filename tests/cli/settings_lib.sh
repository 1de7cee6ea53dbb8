# Shared by the settings pages' end-to-end scripts: a simulator whose frame
# log is kept, and the writes it received, decoded.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh" "$1"

# start_logged_sim ARGS...: like start_sim; $simlog is the simulator's log.
start_logged_sim() {
  local out="$work/sim.$RANDOM.out"
  simlog="$out.err"
  seen_lines=0
  "$bin/pellator-sim" --verbose "$@" >"$out" 2>"$simlog" &
  sim_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$out" ] && break
    sleep 0.05
  done
  port="$(head -n 1 "$out")"
  [ -e "$port" ] || { echo "simulator did not start: $(cat "$simlog")"; exit 1; }
}

# take_requests: sets $got to the requests the simulator received since the
# last call, one a line: "ADDR FUNCTION REGISTER VALUE" in decimal ("1 6 41 4750").
seen_lines=0
take_requests() {
  local all
  all="$(grep -F ' <- ' "$simlog" || true)"
  got="$(printf '%s\n' "$all" | tail -n +$((seen_lines + 1)) | while read -r _ _ _ a f r1 r2 v1 v2 _; do
    [ -n "$a" ] && echo "$((16#$a)) $((16#$f)) $((16#$r1$r2)) $((16#$v1$v2))"
  done)"
  seen_lines=$(printf '%s\n' "$all" | grep -c . || true)
}

# expect_requests EXPECTED: the requests since the last call are exactly these
# lines (pass them joined by newlines).
expect_requests() {
  take_requests
  [ "$got" = "$1" ] || { printf 'expected:\n%s\ngot:\n%s\n' "$1" "$got"; fail "requests differ"; }
}

# run_cli OUT ARGS...: runs the CLI with stdin closed, keeps its exit status in $status.
run_cli() {
  local out="$1"
  shift
  set +e
  "$cli" "$@" >"$out" 2>"$out.err" </dev/null
  status=$?
  set -e
}

# last_line FILE TEXT
last_line() {
  [ "$(tail -n 1 "$1")" = "$2" ] || { echo "--- output:"; cat "$1" "$1.err"; fail "last line is not '$2'"; }
}
