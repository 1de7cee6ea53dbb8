# pellator-cli param against pellator-sim: the registers each setting writes,
# in their order, the read display, the failures and the address change
# through the broadcast address.
source "$(dirname "$0")/settings_lib.sh" "$1"
start_logged_sim --baud 9600
o="$work/out.txt"
p=(--port "$port" --period 200)

run_cli "$o" "${p[@]}" param "Connect Fac Low" 47.5
[ $status -eq 0 ] || fail "write gave $status"
last_line "$o" "OK"
expect_line "$o" "Set ID: 11.Connect Fac Low"
expect_requests "1 6 41 4750"

run_cli "$o" "${p[@]}" param 05 "2016-10-20 08:05:00"
[ $status -eq 0 ] || fail "date gave $status"
expect_requests "$(printf '1 6 45 16\n1 6 46 10\n1 6 47 20\n1 6 48 8\n1 6 49 5\n1 6 50 0')"
run_cli "$o" "${p[@]}" param "Date And Time" --read
expect_line "$o" "Set value:   16-10-20-08-05-00"
expect_requests "1 3 45 6"

run_cli "$o" "${p[@]}" param 34 10.0.0.5
expect_requests "$(printf '1 6 181 2560\n1 6 182 5')"
run_cli "$o" "${p[@]}" param 34 --read
expect_line "$o" "Set value: 10.0.0.5"
take_requests

run_cli "$o" "${p[@]}" param 31 1000.5
expect_requests "$(printf '1 6 4124 0\n1 6 4125 10005')"

# Entry errors: the text on the last line, exit 1, nothing sent.
for c in "11|44.99|Set Value Outrange" "06|49.9|Set Value Outrange" \
         "05|2000-01-01 00:00:00|Input Data Error" "05|2099-01-01 00:00:00|Set Value Outrange" \
         "34|192.168.1.300|Input Data Error" "01|x|Input Data Error"; do
  IFS='|' read -r id value result <<<"$c"
  run_cli "$o" "${p[@]}" param "$id" "$value"
  [ $status -eq 1 ] || fail "$id $value gave $status"
  last_line "$o" "$result"
done
expect_requests ""

run_cli "$o" "${p[@]}" param 10 --read
expect_line "$o" "Set value: 253.0"
take_requests

# Usage errors: 2, and nothing sent.
for args in "param 31 --read" "param 99 1" "param 10" "param 10 1 --read" "param 10 1 --bogus"; do
  run_cli "$o" "${p[@]}" $args
  [ $status -eq 2 ] || fail "'$args' gave $status"
done
run_cli "$o" "${p[@]}" param --list
[ "$(wc -l <"$o")" -eq 37 ] || fail "param --list"
expect_line "$o" "02.COM Addr"
expect_requests ""

# Through the broadcast address to address 5, then again there.
run_cli "$o" --port "$port" --period 200 --addr 0 param "COM Addr" 5
[ $status -eq 0 ] || fail "address change gave $status"
expect_requests "$(printf '0 6 30 5\n5 6 30 5')"
run_cli "$o" --port "$port" --period 200 --addr 5 param 02 --read
expect_line "$o" "Set value: 5"
take_requests

# A silent inverter: three repeats, then the failure.
run_cli "$o" --port "$port" --period 150 --addr 1 param 10 --read
[ $status -eq 1 ] || fail "silent read gave $status"
last_line "$o" "Read Fail"
expect_requests "$(printf '1 3 40 1\n1 3 40 1\n1 3 40 1\n1 3 40 1')"
echo "ok"
