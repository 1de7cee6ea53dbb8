# pellator-cli info against pellator-sim: every pair printed, in page order,
# with values chosen to hit the formatting rules; then the failure exits.
source "$(dirname "$0")/lib.sh" "$1"

cat >"$work/regs.txt" <<'REGS'
# a fixed inverter
holding 9 text = "S.123"
holding 23 text = "AB12345678"
holding 28 = 0x12
holding 29 = 0x3A5F
holding 44 = 0x0200
holding 67 text = "2001"
holding 69 text = "CS10"
holding 73 = 315
input 0 = 1
input 3 = 3500
input 5 = 0
input 6 = 0
input 7 = 0
input 9 = 0
input 10 = 0
input 11 = 0
input 12 = 9760
input 14 = 2304
input 15 = 15
input 18 = 2298
input 19 = 14
input 22 = 2311
input 23 = 16
input 26 = 0
input 27 = 421
input 28 = 2
input 29 = 56262
REGS
start_sim --registers "$work/regs.txt" --baud 9600
"$cli" --port "$port" --period 200 --timeout 20 info >"$work/out.txt"
cat "$work/out.txt"
[ "$(wc -l <"$work/out.txt")" -eq 14 ] || fail "expected 14 lines"
[ "$(head -n 1 "$work/out.txt")" = "State Info.: Normal" ] || fail "first line"
expect_line "$work/out.txt" "R/S/T Volt: 230/229/231 V"
expect_line "$work/out.txt" "PV1/2 Power: 1000/0 W"
expect_line "$work/out.txt" "Device Mode: D1T2P3UAM5SF"
expect_line "$work/out.txt" "ModbusVersion: V3.15"
expect_line "$work/out.txt" "R/S/T I: 1.5/1.4/1.6 A"
expect_line "$work/out.txt" "Eac-today: 42.1 kWh"
expect_line "$work/out.txt" "Eac-total: 18733.4 kWh"
expect_line "$work/out.txt" "Serial No.: AB12345678"
expect_line "$work/out.txt" "FW Version: AS1.0(2001-CS10)"

# JSON carries the control ids.
"$cli" --port "$port" --period 200 --json info >"$work/out.json"
grep -q '"id":1210,"caption":"Serial No.:","value":"AB12345678"' "$work/out.json" || fail "json"

# A simulator at another address never answers: exit 1 after the time-out.
set +e
"$cli" --port "$port" --addr 7 --period 150 --timeout 2 info >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "silent inverter gave $status"

# Ctrl+C before anything was shown is told as such, not as a time-out.
# --foreground: timeout signals the program alone; otherwise it signals its
# process group too, and on a busy machine the program may take the two as
# the second Ctrl+C that ends it at once.
set +e
timeout --foreground --preserve-status -s INT 8 "$cli" --port "$port" --addr 7 --period 150 --timeout 20 info \
  >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "interrupted run gave $status"
grep -q "^Interrupted" "$work/err.txt" || fail "interrupt told as: $(cat "$work/err.txt")"

# A serial number that is no UTF-8 still gives valid JSON.
printf 'holding 23 text = "AB\\xFF345678"\n' >"$work/bad-serial.txt"
start_sim --registers "$work/bad-serial.txt"
"$cli" --port "$port" --period 150 --json info >"$work/bad.json"
grep -qF '"value":"AB\ufffd345678"' "$work/bad.json" || fail "raw byte in JSON: $(cat "$work/bad.json")"

# Control bytes from the inverter reach the terminal as escapes.
printf 'holding 23 text = "AB\\x1B]2;X\\x07Z"\n' >"$work/esc-serial.txt"
start_sim --registers "$work/esc-serial.txt"
"$cli" --port "$port" --period 150 info >"$work/esc.txt"
if LC_ALL=C grep -q $'\x1b' "$work/esc.txt"; then fail "an ESC reached the terminal"; fi
grep -qF 'Serial No.: AB\x1B]2;X\x07Z' "$work/esc.txt" || fail "serial shown as: $(grep Serial "$work/esc.txt")"

# A refused block is a failure that names the block and the inverter's exception;
# the values that came are still shown.
start_sim --registers "$work/regs.txt" --refuse-read 4:45
set +e
"$cli" --port "$port" --period 150 --timeout 5 info >"$work/out.txt" 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "refused block gave $status"
grep -qxF "The inverter refused input registers 45..89: exception 2 (illegal data address)." \
  "$work/err.txt" || fail "refusal told as: $(cat "$work/err.txt")"
expect_line "$work/out.txt" "Serial No.: AB12345678"
set +e
"$cli" --port "$port" --period 150 --timeout 5 --json info >"$work/out.json" 2>/dev/null
status=$?
set -e
[ $status -eq 1 ] || fail "refused block in JSON gave $status"
grep -q '"status":"refused"' "$work/out.json" || fail "json status: $(cat "$work/out.json")"

# Every request refused: told as a refusal, not as silence.
start_sim --refuse-read 3:0
set +e
"$cli" --port "$port" --period 150 --timeout 2 info >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "refused identity gave $status"
grep -qxF "The inverter refused holding registers 0..44: exception 2 (illegal data address)." \
  "$work/err.txt" || fail "refused identity told as: $(cat "$work/err.txt")"

# One info asks for one refresh, four blocks, and leaves nothing on the line.
start_sim --registers "$work/regs.txt"
"$cli" --port "$port" --period 150 --trace "$work/trace.txt" info >/dev/null
[ "$(grep -c ' TX ' "$work/trace.txt")" -eq 4 ] || fail "requests sent: $(cat "$work/trace.txt")"
[ "$(grep -c ' RX ' "$work/trace.txt")" -eq 4 ] || fail "answers read: $(cat "$work/trace.txt")"

# --follow: the line going quiet is said, and Ctrl+C then exits 1; Ctrl+C while
# the inverter answers exits 0.
start_sim --registers "$work/regs.txt"
"$cli" --port "$port" --period 150 --timeout 2 info --follow >/dev/null 2>"$work/err.txt" &
follower=$!
sleep 2
kill "${sim_pids[-1]}"
sleep 4
kill -INT $follower
set +e
wait $follower
status=$?
set -e
[ $status -eq 1 ] || fail "follow after the line went quiet gave $status"
grep -q "^The line went quiet. The inverter did not answer within 2 s." "$work/err.txt" ||
  fail "quiet line told as: $(cat "$work/err.txt")"
start_sim --registers "$work/regs.txt"
"$cli" --port "$port" --period 150 --timeout 2 info --follow >/dev/null 2>"$work/err.txt" &
follower=$!
sleep 2
kill -INT $follower
set +e
wait $follower
status=$?
set -e
[ $status -eq 0 ] || fail "follow interrupted while answered gave $status: $(cat "$work/err.txt")"

# A port that does not exist: exit 2 with the program's message.
set +e
"$cli" --port /dev/does-not-exist --timeout 2 info >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 2 ] || fail "missing port gave $status"
grep -q "COM Open Fail" "$work/err.txt" || fail "no COM Open Fail message"
echo "ok"
