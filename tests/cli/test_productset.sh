# pellator-cli productset against pellator-sim over Modbus writes and over the
# service frames, with the inverter's own view afterwards and the failures.
source "$(dirname "$0")/lib.sh" "$1"

# productset_status ARGS...: runs the command, sets $status and leaves its output.
run_cli() {
  set +e
  "$cli" --port "$port" --period 150 "$@" >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
}

# Protocol 3.15: Modbus writes; the device information shows the new identity.
start_sim --baud 9600
run_cli productset --serial AB123 --model P1U2M3S4
[ $status -eq 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "modbus product set gave $status"; }
expect_line "$work/out.txt" "Set State: Product Set OK"
expect_line "$work/out.txt" "Real No.: AB12300000"
expect_line "$work/out.txt" "Real Module: P1U2M3S4"
run_cli info
expect_line "$work/out.txt" "Serial No.: AB12300000"
expect_line "$work/out.txt" "Device Mode: D3T1P1U2M3S4"

# Protocol 2.14: the service frames, as the simulator logged them.
start_sim --baud 9600 --modbus-version 2.14 --verbose
sim_log="$(ls -t "$work"/sim.*.out.err | head -n 1)"
run_cli productset --serial XY7 --model A0B0D5T2P9U8M7S6
[ $status -eq 0 ] || { cat "$work/out.txt" "$work/err.txt"; fail "service-frame product set gave $status"; }
expect_line "$work/out.txt" "Real No.: XY70000000"
expect_line "$work/out.txt" "Real Module: A0B0D5T2P9U8M7S6"
sleep 0.2
grep -q -- "<- 3F 23 7E 33 61 7E 62 00 00 FF FF 58 59 37 30 30 30 30 30 30 30 23 3F  (service-frames)" "$sim_log" ||
  fail "no write serial frame in the simulator's log"
grep -q -- "<- 3F 23 7E 33 79 7E 7A 00 52 FF AD 23 3F  (service-frames)" "$sim_log" || fail "no model word 0 frame"
grep -q -- "<- 3F 23 7E 33 6B 7E 6C 98 76 67 89 23 3F  (service-frames)" "$sim_log" || fail "no model word 1 frame"
run_cli info
expect_line "$work/out.txt" "Serial No.: XY70000000"
expect_line "$work/out.txt" "Device Mode: D5T2P9U8M7S6"

# Small letters are taken as the inverter stores them, in capitals.
run_cli productset --model p1u2m3s4
[ $status -eq 0 ] || fail "small letters gave $status"
expect_line "$work/out.txt" "Real Module: P1U2M3S4"

# The failures: exit 1 with the page's text.
run_cli productset --model P1U2M3SG
[ $status -eq 1 ] || fail "a letter beyond the hex digits gave $status"
expect_line "$work/err.txt" "Mode Type Wrong"
run_cli productset --serial ABCDEFGHIJK --model P1U2M3S4
[ $status -eq 1 ] || fail "long serial gave $status"
expect_line "$work/err.txt" "No. Too Long"
run_cli productset --model P1U2M3SG
[ $status -eq 1 ] || fail "wrong model gave $status"
expect_line "$work/err.txt" "Mode Type Wrong"

start_sim --identity-locked
run_cli productset --serial AB123
[ $status -eq 1 ] || fail "locked identity gave $status"
expect_line "$work/err.txt" "No. Check Fail"
expect_line "$work/out.txt" "Real No.: PS24A10037"
echo "ok"
