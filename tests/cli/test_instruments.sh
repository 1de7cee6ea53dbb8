# pellator-cli --trace and --stats against pellator-sim with a faulty line:
# the frames traced are the frames the simulator logged, and the counters
# add up to what it did with them.
source "$(dirname "$0")/lib.sh" "$1"

"$bin/pellator-sim" --fault drop=0.2,corrupt=0.2 --seed 5 --verbose >"$work/sim.out" 2>"$work/sim.log" &
sim_pids+=($!)
for _ in $(seq 100); do
  [ -s "$work/sim.out" ] && break
  sleep 0.05
done
port="$(head -n 1 "$work/sim.out")"
[ -e "$port" ] || fail "simulator did not start"

set +e
"$cli" --port "$port" --period 150 --timeout 20 --trace "$work/trace.txt" --stats --json info \
  >"$work/out.json" 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 0 ] || { cat "$work/err.txt"; fail "info gave $status"; }

# Every line: time, direction, length, the bytes, a decoding.
grep -qE '^ +[0-9]+ ms  TX   8  01 03 00 00 00 2D 85 D7  slave 1 read holding 0 count 45$' "$work/trace.txt" ||
  { cat "$work/trace.txt"; fail "no decoded first request"; }

# The requests traced are those the simulator took, in the same order.
hex_of() { sed -E 's/^ *[0-9]+ ms  ([TR]X) +[0-9]+  (([0-9A-F]{2} ?)+)  .*$/\1 \2/'; }
grep ' TX ' "$work/trace.txt" | hex_of | sed -E 's/^TX //; s/ +$//' >"$work/tx.txt"
grep -E '^[0-9]+ ms <- ' "$work/sim.log" | sed -E 's/^[0-9]+ ms <- (([0-9A-F]{2} ?)+) +\(.*$/\1/; s/ +$//' >"$work/sim_rx.txt"
# The simulator may still be taking the last request when the CLI ends.
head -n "$(wc -l <"$work/sim_rx.txt")" "$work/tx.txt" | diff - "$work/sim_rx.txt" ||
  fail "traced requests differ from those the simulator took"
[ "$(wc -l <"$work/tx.txt")" -ge 4 ] || fail "too few requests"

# The bytes received are those the simulator sent, dropped answers aside.
grep ' RX ' "$work/trace.txt" | hex_of | sed -E 's/^RX //' | tr -s ' \n' '\n\n' | grep . >"$work/rx_bytes.txt" || true
grep -E '^[0-9]+ ms -> ' "$work/sim.log" | grep -v 'dropped by the fault plan' |
  sed -E 's/^[0-9]+ ms -> (([0-9A-F]{2} ?)+) +\(.*$/\1/' | tr -s ' \n' '\n\n' | grep . >"$work/sim_tx_bytes.txt"
head -n "$(wc -l <"$work/rx_bytes.txt")" "$work/sim_tx_bytes.txt" | diff -q - "$work/rx_bytes.txt" >/dev/null ||
  fail "traced answers differ from what the simulator sent"

# The counters: in the JSON, and at the end on standard error.
grep -qE '"counters":\{"requests":[0-9]+,' "$work/out.json" || fail "no counters in the JSON"
grep -qE '^Sent [0-9]+  Accepted [0-9]+ \([0-9]+%\)  No answer [0-9]+  Refused [0-9]+' "$work/err.txt" ||
  { cat "$work/err.txt"; fail "no counters at the end"; }
sent=$(sed -nE 's/.*"requests":([0-9]+),.*/\1/p' "$work/out.json")
[ "$sent" -eq "$(wc -l <"$work/tx.txt")" ] || fail "requests counted $sent, traced $(wc -l <"$work/tx.txt")"
dropped=$(grep -c 'dropped by the fault plan' "$work/sim.log" || true)
no_answer=$(sed -nE 's/.*"no_answer":([0-9]+),.*/\1/p' "$work/out.json")
# The last request's answer may be the one dropped: it is judged after the end.
[ "$no_answer" -eq "$dropped" ] || [ "$no_answer" -eq $((dropped - 1)) ] ||
  fail "no answer $no_answer, the simulator dropped $dropped"

# --trace - writes to standard error; a trace that cannot be written is a usage error.
"$cli" --port "$port" --period 150 --trace - info >/dev/null 2>"$work/err2.txt"
grep -q '  TX   8  01 03 00 00 00 2D 85 D7  slave 1 read holding 0 count 45$' "$work/err2.txt" ||
  fail "no trace on standard error"
set +e
"$cli" --port "$port" --trace "$work/no/such/dir/t.txt" info >/dev/null 2>"$work/err3.txt"
status=$?
set -e
[ $status -eq 2 ] || fail "unwritable trace gave $status"
grep -q -- '--trace' "$work/err3.txt" || fail "unwritable trace not named"
