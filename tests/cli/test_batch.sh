# One command on several ports at once: four simulated inverters at 9600
# baud, one silent and one refusing a block, flashed in one call; serial
# numbers from a list given once each; a self-test whose certificates are
# named by serial number; the batch log; Ctrl+C reaching every unit.
source "$(dirname "$0")/lib.sh" "$1"
command -v srec_cat >/dev/null || { echo "srec_cat missing: skipped"; exit 0; }
command -v python3 >/dev/null || { echo "python3 missing: skipped"; exit 0; }

head -c 1024 /dev/urandom >"$work/low.bin"
head -c 2048 /dev/urandom >"$work/high.bin"
srec_cat "$work/low.bin" -binary "$work/high.bin" -binary -offset 0x8000 \
  -o "$work/fw.mot" -Motorola -address-length=3 -crlf
srec_cat "$work/fw.mot" -Motorola -fill 0xFF 0x400 0x8000 -o "$work/expected.bin" -binary

# unit N ARGS...: a simulator whose serial number is SNBATCH00N, linked as $work/ttyU$N.
unit() {
  local n="$1"
  shift
  printf 'holding 23 text = "SNBATCH00%d"\n' "$n" >"$work/reg$n"
  start_sim --baud 9600 --erase-ms 500 --registers "$work/reg$n" --link "$work/ttyU$n" "$@"
}
unit 1 --firmware-out "$work/img1.bin"
unit 2 --firmware-out "$work/img2.bin"
unit 3 --fault drop=1  # silent
unit 4 --loader-fault refuse-block=2
for n in 1 2 3 4; do
  for _ in $(seq 100); do [ -e "$work/ttyU$n" ] && break; sleep 0.05; done
done

# --- flash on a pattern of four ports: two succeed, each unit alone ---
set +e
"$cli" --port "$work/ttyU*" --timeout 8 --log "$work/batch.csv" flash "$work/fw.mot" \
  >"$work/flash.out" 2>"$work/flash.err"
status=$?
set -e
[ $status -eq 1 ] || { cat "$work/flash.out" "$work/flash.err"; fail "a batch with failed units gave $status"; }
cmp "$work/expected.bin" "$work/img1.bin" || fail "unit 1 programmed another image"
cmp "$work/expected.bin" "$work/img2.bin" || fail "unit 2 programmed another image"
grep -q "^\[$work/ttyU1\] Programming .*100%$" "$work/flash.out" || { cat "$work/flash.out"; fail "no prefixed progress for unit 1"; }
grep -qE "^$work/ttyU1 +ok +[0-9.]+s +Update OK$" "$work/flash.out" || { cat "$work/flash.out"; fail "table: unit 1"; }
grep -qE "^$work/ttyU3 +FAILED " "$work/flash.out" || fail "table: the silent unit 3"
grep -qE "^$work/ttyU4 +FAILED .*Systen Return Error" "$work/flash.out" || fail "table: unit 4's refused block"
expect_line "$work/flash.out" "2 of 4 units succeeded; log: $work/batch.csv"
# The log: a header, then one row per unit with the file and its checksum.
python3 - "$work/batch.csv" "$work/fw.mot" <<'PY'
import csv, sys
rows = list(csv.DictReader(open(sys.argv[1], newline='')))
assert len(rows) == 4, rows
by = {r['port'].rsplit('/', 1)[1]: r for r in rows}
assert by['ttyU1']['outcome'] == 'ok' and by['ttyU1']['result'] == 'Update OK', by['ttyU1']
assert by['ttyU3']['outcome'] == 'failed' and by['ttyU4']['outcome'] == 'failed'
for r in rows:
    assert r['command'] == 'flash' and r['firmware'] == sys.argv[2], r
    assert r['checksum'].startswith('0x') and len(r['checksum']) == 4, r
PY

# --- usage: a command that runs on one port only, a pattern that matches nothing ---
set +e
"$cli" --port "$work/ttyU1" --port "$work/ttyU2" readcmd >/dev/null 2>"$work/err"; s1=$?
"$cli" --port "$work/none*" info >/dev/null 2>"$work/err2"; s2=$?
"$cli" --port "$work/ttyU1" --port "$work/ttyU2" productset --serial X1 >/dev/null 2>&1; s3=$?
set -e
[ $s1 -eq 2 ] && [ $s2 -eq 2 ] && [ $s3 -eq 2 ] || fail "usage errors gave $s1 $s2 $s3"
grep -q "no device matches" "$work/err2" || fail "an empty pattern is not named"

# --- productset from a list of free rows: each number given once ---
cat >"$work/list.csv" <<'CSV'
serial,model,used
PL00000001,P1U2M3S4,
PL00000002,P1U2M3S4,2026-01-01T00:00:00+00:00 earlier
PL00000003,P1U2M3S4,
PL00000004,P1U2M3S4,
CSV
set +e
"$cli" --json --port "$work/ttyU1" --port "$work/ttyU2" --log "$work/ps.csv" productset \
  --from "$work/list.csv" >"$work/ps.json" 2>"$work/ps.err"
status=$?
set -e
[ $status -eq 0 ] || { cat "$work/ps.json" "$work/ps.err"; fail "productset batch gave $status"; }
python3 - "$work/ps.json" "$work/list.csv" "$work/ttyU1" "$work/ttyU2" <<'PY'
import csv, json, sys
units = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
assert [u['port'] for u in units] == sys.argv[3:5], units
assert [u['serial'] for u in units] == ['PL00000001', 'PL00000003'], units
assert all(u['status'] == 'ok' and u['result'] == 'Product Set OK' for u in units), units
rows = list(csv.DictReader(open(sys.argv[2], newline='')))
used = {r['serial']: r['used'] for r in rows}
assert used['PL00000001'].endswith(sys.argv[3]) and used['PL00000003'].endswith(sys.argv[4]), used
assert used['PL00000002'].endswith('earlier') and used['PL00000004'] == '', used
PY
# The next batch takes the next free row; a list without enough refuses before any write.
set +e
"$cli" --port "$work/ttyU1" --port "$work/ttyU2" productset --from "$work/list.csv" \
  >"$work/ps2.out" 2>"$work/ps2.err"
status=$?
set -e
[ $status -eq 2 ] || fail "a list short of numbers gave $status"
grep -q "1 free serial number for 2 ports" "$work/ps2.err" || { cat "$work/ps2.err"; fail "shortage not said"; }
tr -d '\r' <"$work/list.csv" | grep -qx 'PL00000004,P1U2M3S4,' || fail "a refused batch marked a row"

# Two stations on one list at the same time: each number still goes to one unit.
cat >"$work/shared.csv" <<'CSV'
serial,used
PS00000001,
PS00000002,
CSV
"$cli" --json --port "$work/ttyU1" productset --from "$work/shared.csv" >"$work/st1.json" 2>&1 &
one=$!
"$cli" --json --port "$work/ttyU2" productset --from "$work/shared.csv" >"$work/st2.json" 2>&1 &
two=$!
wait $one || { cat "$work/st1.json"; fail "station 1"; }
wait $two || { cat "$work/st2.json"; fail "station 2"; }
python3 - "$work/st1.json" "$work/st2.json" <<'PY'
import json, sys
serials = sorted(json.loads(open(f).read().strip().splitlines()[-1])['serial'] for f in sys.argv[1:])
assert serials == ['PS00000001', 'PS00000002'], serials
PY
"$cli" --port "$work/ttyU1" productset --serial PL00000001 >/dev/null 2>&1 || fail "restoring unit 1"
"$cli" --port "$work/ttyU2" productset --serial PL00000003 >/dev/null 2>&1 || fail "restoring unit 2"

# --- autotest: certificates named by serial number, reports as a single run writes them ---
mkdir "$work/certs"
"$cli" --port "$work/ttyU1" --port "$work/ttyU2" autotest --pdf "$work/certs" \
  >"$work/at.out" 2>"$work/at.err" || { cat "$work/at.out" "$work/at.err"; fail "autotest batch"; }
for sn in PL00000001 PL00000003; do
  [ -s "$work/certs/$sn.pdf" ] || { ls "$work/certs"; fail "no certificate $sn.pdf"; }
  [ -s "$work/prog/Auto test report of $sn.txt" ] || fail "no report of $sn"
done

# --- Ctrl+C: passed on once to every unit, each stops as a single run stops ---
head -c 60000 /dev/urandom >"$work/big.bin"
"$cli" --port "$work/ttyU1" --port "$work/ttyU2" --log "$work/int.csv" flash "$work/big.bin" \
  >"$work/int.out" 2>"$work/int.err" &
batch=$!
for _ in $(seq 200); do grep -q "Programming" "$work/int.out" 2>/dev/null && break; sleep 0.05; done
kill -INT $batch
set +e
wait $batch
status=$?
set -e
[ $status -eq 1 ] || { cat "$work/int.out" "$work/int.err"; fail "an interrupted batch gave $status"; }
[ "$(grep -c "Cancelled." "$work/int.out")" -eq 2 ] || { cat "$work/int.out"; fail "not every unit was cancelled"; }
grep -q "0 of 2 units succeeded" "$work/int.out" || fail "the interrupted batch's summary"
echo "batch: ok"
