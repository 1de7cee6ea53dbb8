# Shared by the end-to-end scripts: a fresh program directory with the CLI in
# it, and a simulator on a pty that is stopped when the script ends.
set -euo pipefail
bin="$1"
work="$(mktemp -d)"
sim_pids=()
cleanup() {
  for p in "${sim_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The CLI reads its configuration and language beside itself: give it a
# directory of its own so that nothing left by another test leaks in.
mkdir -p "$work/prog"
cp "$bin/pellator-cli" "$work/prog/"
cp "$bin/Pel_Language_English.ini" "$work/prog/" 2>/dev/null || true
cli="$work/prog/pellator-cli"

# start_sim ARGS...: starts pellator-sim, sets $port to its device path.
start_sim() {
  local out="$work/sim.$RANDOM.out"
  "$bin/pellator-sim" "$@" >"$out" 2>"$out.err" &
  sim_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$out" ] && break
    sleep 0.05
  done
  port="$(head -n 1 "$out")"
  [ -e "$port" ] || { echo "simulator did not start: $(cat "$out.err")"; exit 1; }
}

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect_line FILE TEXT: FILE holds a line that is exactly TEXT.
expect_line() {
  grep -qxF -- "$2" "$1" || { echo "--- output:"; cat "$1"; fail "no line '$2'"; }
}
