# pellator-cli scan against a line with several units: every unit that
# answers is listed with its identity, in text and JSON, on the pty and
# through a device server (socat); a line with nobody at the range exits 1,
# a bad range 2; a unit that refuses the identity read is listed with its
# exception. A scan only reads: the simulator heard nothing but reads.
source "$(dirname "$0")/lib.sh" "$1"

out="$work/scan.out"
start_sim --baud 9600 --addr 3,7,42 --verbose
simerr="$(ls -t "$work"/sim.*.out.err | head -n 1)"
"$cli" --port "$port" scan --from 1 --to 50 >"$out" 2>"$work/scan.err" ||
  { cat "$work/scan.err"; fail "scan gave $?"; }
cat "$out"
[ "$(wc -l <"$out")" -eq 3 ] || fail "expected three units"
expect_line "$out" "Address 3: serial number PS24A10037, model code D3T1P1U2M1S5, firmware S.2.7"
expect_line "$out" "Address 7: serial number PS24A20007, model code D3T1P1U2M1S5, firmware S.2.7"
expect_line "$out" "Address 42: serial number PS24A20042, model code D3T1P1U2M1S5, firmware S.2.7"
# Fifty reads of holding 0..44, one per address, and nothing else (every
# unit logs what it hears; the first one's lines are counted).
heard="$(grep -F '[3] ' "$simerr" | grep -F ' <- ' || true)"
[ "$(grep -c ' <- .. 03 00 00 00 2D ' <<<"$heard")" -eq 50 ] ||
  { echo "$heard" | head; fail "not one read per address"; }
[ "$(grep -c . <<<"$heard")" -eq 50 ] || fail "a scan sent more than its reads"

"$cli" --port "$port" --json scan --from 5 --to 45 >"$out"
expect_line "$out" '{"addr":7,"serial":"PS24A20007","model":"D3T1P1U2M1S5","firmware":"S.2.7"}'
expect_line "$out" '{"addr":42,"serial":"PS24A20042","model":"D3T1P1U2M1S5","firmware":"S.2.7"}'
[ "$(wc -l <"$out")" -eq 2 ] || fail "JSON: one object per unit"

# Nobody in the range: exit 1 and said so.
set +e
"$cli" --port "$port" scan --from 8 --to 12 >"$out" 2>"$work/scan.err"
status=$?
set -e
[ $status -eq 1 ] || fail "an empty range gave $status"
expect_line "$work/scan.err" "No inverter answered at the addresses 8 to 12."

# A unit with another register map refuses the identity read: it answers,
# so it is listed with its exception, and the counters count every request
# and judge every address.
start_sim --baud 9600 --addr 5 --refuse-read 3:0
"$cli" --port "$port" --stats scan --from 4 --to 6 >"$out" 2>"$work/scan.err" ||
  { cat "$work/scan.err"; fail "scan of a refusing unit gave $?"; }
expect_line "$out" "Address 5 answers, but refused the identity read with exception 2."
expect_line "$work/scan.err" "Sent 3  Accepted 0 (0%)  No answer 2  Refused 1 (exception 1)"
"$cli" --port "$port" --json scan --from 5 --to 5 >"$out"
expect_line "$out" '{"addr":5,"exception":2}'

# Bad ranges are usage errors.
for range in "--from 0" "--to 256" "--from 9 --to 8" "--from x" "--to"; do
  set +e
  # shellcheck disable=SC2086
  "$cli" --port "$port" scan $range >/dev/null 2>&1
  status=$?
  set -e
  [ $status -eq 2 ] || fail "scan $range gave $status"
done

# Through a device server, with an adapter that echoes.
if command -v socat >/dev/null; then
  start_sim --baud 9600 --addr 9,12 --echo
  p="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
  socat -d -d "TCP-LISTEN:$p,bind=127.0.0.1,reuseaddr,fork" "FILE:$port,raw,echo=0" \
    2>"$work/socat.log" &
  sim_pids+=($!)
  for _ in $(seq 100); do
    grep -q "listening on" "$work/socat.log" && break
    sleep 0.05
  done
  "$cli" --port "tcp://127.0.0.1:$p" --echo --json scan --from 8 --to 13 >"$out" 2>"$work/scan.err" ||
    { cat "$work/scan.err"; fail "scan through TCP gave $?"; }
  [ "$(cut -d, -f1 "$out" | tr '\n' ' ')" = '{"addr":9 {"addr":12 ' ] ||
    fail "through TCP: $(cat "$out")"
fi
echo "ok"
