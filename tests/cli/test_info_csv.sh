# pellator-cli info --csv against pellator-sim: the log's header and rows
# against the registers the simulator was given, a log killed mid-run read
# back whole, appending without a second header, and the logs refused.
source "$(dirname "$0")/lib.sh" "$1"

cat >"$work/regs.txt" <<'REGS'
holding 9 text = "S.123"
holding 44 = 0x0200
input 0 = 1
input 3 = 3509
input 5 = 0
input 6 = 30007
input 7 = 3412
input 9 = 0
input 10 = 10000
input 11 = 0
input 12 = 39049
input 14 = 2304
input 15 = 157
input 16 = 0
input 17 = 13300
input 18 = 2298
input 19 = 14
input 20 = 0
input 21 = 13300
input 22 = 2311
input 23 = 1000
input 24 = 0
input 25 = 13300
input 26 = 0
input 27 = 421
input 28 = 2
input 29 = 56262
input 48 = 0
input 49 = 300
input 50 = 1
input 51 = 34464
input 52 = 0
input 53 = 100
input 54 = 1
input 55 = 34465
REGS
start_sim --registers "$work/regs.txt"

header='Time,AC power (W),AC apparent power (VA),Voltage R (V),Voltage S (V),Voltage T (V),Current R (A),Current S (A),Current T (A),PV1 voltage (V),PV2 voltage (V),PV1 power (W),PV2 power (W),AC energy today (kWh),AC energy total (kWh),PV1 energy today (kWh),PV2 energy today (kWh),PV1 energy total (kWh),PV2 energy total (kWh),State'
# The registers above by hand, as the page shows them.
values='3904,3990,230,229,231,15.7,1.4,100.0,350,341,3000,1000,42.1,18733.4,32.3,10.8,10000.0,10000.1,1'
time_re='^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3}[+-][0-9]{2}:[0-9]{2},'

# Once, on standard output: the header and one row, nothing else.
"$cli" --port "$port" --period 150 --timeout 20 info --csv - >"$work/once.csv"
[ "$(wc -l <"$work/once.csv")" -eq 2 ] || { cat "$work/once.csv"; fail "expected two lines"; }
[ "$(head -n 1 "$work/once.csv" | tr -d '\r')" = "$header" ] || fail "header: $(head -n 1 "$work/once.csv")"
row="$(sed -n 2p "$work/once.csv" | tr -d '\r')"
[[ "$row" =~ $time_re ]] || fail "time of '$row'"
[ "${row#*,}" = "$values" ] || fail "row '$row'"
grep -q $'\r$' "$work/once.csv" || fail "rows end in CR LF"

# Followed into a file, killed without warning: every row there is whole.
log="$work/site.csv"
"$cli" --port "$port" --period 150 --timeout 20 info --follow --csv "$log" >/dev/null &
pid=$!
for _ in $(seq 300); do
  [ -f "$log" ] && [ "$(wc -l <"$log")" -ge 6 ] && break
  sleep 0.05
done
kill -9 "$pid"
wait "$pid" 2>/dev/null || true
rows=$(($(wc -l <"$log") - 1))
[ "$rows" -ge 5 ] || fail "only $rows rows before the kill"
[ "$(grep -c '^Time,' "$log")" -eq 1 ] || fail "one header"
tail -n +2 "$log" | tr -d '\r' | while IFS= read -r line; do
  [[ "$line" =~ $time_re ]] || fail "time of '$line'"
  [ "${line#*,}" = "$values" ] || fail "row '$line'"
done
[ "$(tail -c 1 "$log" | od -An -c | tr -d ' ')" = '\n' ] || fail "the last row is cut"

# A second run appends to it without a second header.
"$cli" --port "$port" --period 150 --timeout 20 info --csv "$log" >/dev/null
[ "$(grep -c '^Time,' "$log")" -eq 1 ] || fail "a second header"
[ "$(($(wc -l <"$log") - 1))" -eq $((rows + 1)) ] || fail "the appended row"

# A file of other columns, or a folder, is refused and left as it was.
printf 'Time,Other (V)\r\n' >"$work/other.csv"
set +e
"$cli" --port "$port" --period 150 --timeout 5 info --csv "$work/other.csv" >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 2 ] || fail "other columns gave $status"
grep -q "other columns" "$work/err.txt" || fail "no word: $(cat "$work/err.txt")"
[ "$(cat "$work/other.csv")" = "$(printf 'Time,Other (V)\r\n')" ] || fail "other log touched"
set +e
"$cli" --port "$port" --period 150 --timeout 5 info --csv "$work" >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 2 ] || fail "a folder gave $status"
grep -q "not a regular file" "$work/err.txt" || fail "no word: $(cat "$work/err.txt")"
echo ok
