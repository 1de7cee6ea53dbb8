# pellator-cli gridcmd against pellator-sim: unlock, recall, data and PF mode
# writes in their order, reads, refusals and the unlock code, which comes
# from the environment or a prompt that does not echo, never from the line.
source "$(dirname "$0")/settings_lib.sh" "$1"
unset PELLATOR_UNLOCK_CODE
o="$work/out.txt"

# With the built-in code on both sides (no terminal, no variable).
start_logged_sim --baud 9600
p=(--port "$port" --period 200)
unlock=$'1 6 135 0\n1 6 136 20549\n1 6 137 19505\n1 6 138 13109'  # "PEL135"

run_cli "$o" "${p[@]}" gridcmd "Set UnderEx PF" 0.95 --recall
[ $status -eq 0 ] || fail "UnderEx PF gave $status"
last_line "$o" "OK"
expect_line "$o" "Step: OK"
expect_requests "$unlock"$'\n1 6 2 1\n1 6 5 500\n1 6 99 1'

run_cli "$o" "${p[@]}" gridcmd 04 --read
expect_line "$o" "CMD Value: -0.95"
expect_requests "1 3 5 1"

run_cli "$o" "${p[@]}" gridcmd 01 1 --recall
expect_requests "$unlock"$'\n1 6 2 1\n1 6 0 257'
run_cli "$o" "${p[@]}" gridcmd 03
expect_requests "$unlock"$'\n1 6 2 0\n1 6 99 0'
run_cli "$o" "${p[@]}" gridcmd "Q(v) V1S" 253.0
expect_requests "$unlock"$'\n1 6 108 2530\n1 6 99 6'
run_cli "$o" "${p[@]}" gridcmd 07 --points 20:0.9,50:0.95,100:1
[ $status -eq 0 ] || fail "PF curve gave $status"
expect_requests "$unlock"$'\n1 6 2 0\n1 6 90 20\n1 6 91 19000\n1 6 92 50\n1 6 93 19500\n1 6 94 100\n1 6 95 20000\n1 6 96 255\n1 6 97 20000\n1 6 99 3'
run_cli "$o" "${p[@]}" gridcmd 07 --read
expect_line "$o" "Point2(LP-PF): 50:0.95"
expect_line "$o" "Point4(LP-PF):"
take_requests

for c in "02|151" "12|101" "04|1.01" "04|-0.95" "22|500.1"; do
  IFS='|' read -r id value <<<"$c"
  run_cli "$o" "${p[@]}" gridcmd "$id" "$value"
  [ $status -eq 1 ] || fail "$id $value gave $status"
  last_line "$o" "Input Data Error"
done
run_cli "$o" "${p[@]}" gridcmd 07 --points 30:,60:
last_line "$o" "Input Data Error"
expect_requests ""

for args in "gridcmd 14 1" "gridcmd 03 --read" "gridcmd 03 1" "gridcmd 02" "gridcmd 10 1 --recall" \
            "gridcmd 02 5 --points 1:1" "gridcmd 07 --points 1:1,2:1,3:1,4:1,5:1" "gridcmd 02 5 --code x"; do
  run_cli "$o" "${p[@]}" $args
  [ $status -eq 2 ] || fail "'$args' gave $status"
done
run_cli "$o" "${p[@]}" gridcmd --list
[ "$(wc -l <"$o")" -eq 42 ] || fail "gridcmd --list"
expect_line "$o" "15.6KW System"
expect_requests ""

# An inverter with another code refuses the protected writes ...
start_logged_sim --unlock-code OTHER1
p=(--port "$port" --period 150)
run_cli "$o" "${p[@]}" gridcmd 22 253
[ $status -eq 1 ] || fail "refused write gave $status"
last_line "$o" "Set Data Fail"
expect_requests "$unlock"$'\n1 6 108 2530\n1 6 108 2530\n1 6 108 2530\n1 6 108 2530'

# ... until the tool has the code, from the environment ...
set +e
PELLATOR_UNLOCK_CODE=OTHER1 "$cli" "${p[@]}" gridcmd 22 253 >"$o" 2>&1 </dev/null
status=$?
set -e
[ $status -eq 0 ] || fail "code from the environment gave $status"
expect_requests $'1 6 135 0\n1 6 136 20308\n1 6 137 18501\n1 6 138 21041\n1 6 108 2530\n1 6 99 6'
grep -q OTHER1 "$o" && fail "the code was printed"
PELLATOR_UNLOCK_CODE=short run_cli "$o" "${p[@]}" gridcmd 22 253
[ $status -eq 2 ] || fail "a malformed code gave $status"
grep -q short "$o.err" && fail "the malformed code was printed"
expect_requests ""

# ... or from the prompt on the terminal, which shows nothing of it.
mkfifo "$work/keys"
script -qfec "$cli --port $port --period 150 gridcmd 22 253" "$work/typescript" \
  <"$work/keys" >/dev/null &
script_pid=$!
exec 3>"$work/keys"
for _ in $(seq 200); do
  grep -q "Unlock code" "$work/typescript" 2>/dev/null && break
  sleep 0.05
done
grep -q "Unlock code" "$work/typescript" || fail "no prompt"
printf 'OTHER1\r' >&3
set +e
wait $script_pid
status=$?
set -e
exec 3>&-
[ $status -eq 0 ] || { cat "$work/typescript"; fail "code from the prompt gave $status"; }
grep -q OTHER1 "$work/typescript" && fail "the prompt echoed the code"
grep -q "^OK" "$work/typescript" || fail "no OK after the prompt"
take_requests
[ "$(printf '%s\n' "$got" | sed -n 2p)" = "1 6 136 20308" ] || fail "prompted code not used"
echo "ok"
