# pellator-cli snapshot and diff against pellator-sim: two states of one
# inverter, with reads only, and what diff says of them and of foreign files.
source "$(dirname "$0")/lib.sh" "$1"

# run_sim NAME ARGS...: a simulator logging its frames to $work/NAME.log; sets $port.
run_sim() {
  local name="$1"
  shift
  "$bin/pellator-sim" --verbose "$@" >"$work/$name.out" 2>"$work/$name.log" &
  sim_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$work/$name.out" ] && break
    sleep 0.05
  done
  port="$(head -n 1 "$work/$name.out")"
  [ -e "$port" ] || fail "simulator $name did not start"
}

printf 'holding 23 text = "AB12345678"\nholding 17 = 1500\n' >"$work/before.txt"
printf 'holding 23 text = "AB12345678"\nholding 17 = 1800\nholding 51 = 900\n' >"$work/after.txt"
printf 'holding 23 text = "ZZ99999999"\nholding 17 = 1500\n' >"$work/other.txt"

run_sim before --registers "$work/before.txt"
"$cli" --port "$port" --period 150 snapshot --out "$work/before.json" >"$work/table.txt"
expect_line "$work/table.txt" "Parameter  Vpv Start                    150.0 V"
grep -q '^Identity   Serial No.: *AB12345678$' "$work/table.txt" || fail "no serial in the table"
grep -qE ' <- 01 (06|10) ' "$work/before.log" && fail "a snapshot wrote to the inverter"
grep -q ' <- 01 03 ' "$work/before.log" || fail "no reads logged"

run_sim after --registers "$work/after.txt"
"$cli" --port "$port" --period 150 snapshot --out "$work/after.json" >/dev/null
grep -q '"format":1,' "$work/after.json" || fail "no format version"
grep -q '"serial":"AB12345678"' "$work/after.json" || fail "no serial"
grep -qE '"taken":"[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}"' "$work/after.json" || fail "no date"

set +e
"$cli" diff "$work/before.json" "$work/after.json" >"$work/diff.txt" 2>"$work/diff.err"
status=$?
set -e
[ $status -eq 1 ] || fail "diff of changed settings gave $status"
expect_line "$work/diff.txt" "Parameter  Vpv Start                    150.0 V -> 180.0 V"
expect_line "$work/diff.txt" "Parameter  R1 Vac Low Time              1500 -> 900"
grep -qE '^Holding +register 17 +1500 -> 1800$' "$work/diff.txt" || fail "raw register not diffed"
[ ! -s "$work/diff.err" ] || fail "same inverter said to differ"

"$cli" diff "$work/before.json" "$work/before.json" >"$work/same.txt" || fail "equal snapshots differ"
[ ! -s "$work/same.txt" ] || fail "equal snapshots printed changes"

run_sim other --registers "$work/other.txt"
"$cli" --port "$port" --period 150 snapshot --out "$work/other.json" >/dev/null
set +e
"$cli" diff "$work/before.json" "$work/other.json" >/dev/null 2>"$work/other.err"
set -e
grep -q 'different inverters: AB12345678 and ZZ99999999' "$work/other.err" || fail "another inverter not said"

sed 's/"format":1,/"format":7,/' "$work/before.json" >"$work/future.json"
set +e
"$cli" diff "$work/future.json" "$work/after.json" >/dev/null 2>"$work/future.err"
status=$?
set -e
[ $status -eq 2 ] || fail "unknown format gave $status"
grep -q 'format version 7' "$work/future.err" || fail "unknown format not said"

# Files that are no snapshot file are refused before they are read: a FIFO,
# /dev/zero and a folder neither hang diff nor fill its memory.
mkfifo "$work/fifo"
mkdir "$work/folder"
for other in "$work/fifo" /dev/zero "$work/folder"; do
  set +e
  timeout 10 "$cli" diff "$work/before.json" "$other" >/dev/null 2>"$work/special.err"
  status=$?
  set -e
  [ $status -eq 2 ] || fail "diff with $other gave $status"
  grep -q "^diff: $other cannot be read: it is " "$work/special.err" ||
    fail "$other told as: $(cat "$work/special.err")"
done

# A snapshot that cannot be written leaves no part file, and an older
# snapshot of that name stays whole.
run_sim full --registers "$work/before.txt"
cp "$work/after.json" "$work/keep.json"
set +e
(trap '' XFSZ; ulimit -f 2; exec "$cli" --port "$port" --period 150 snapshot --out "$work/keep.json") \
  >/dev/null 2>"$work/full.err"
status=$?
set -e
[ $status -eq 1 ] || fail "snapshot on a full disk gave $status"
cmp -s "$work/keep.json" "$work/after.json" || fail "the older snapshot was harmed"
ls "$work" | grep -q 'keep.json.' && fail "left behind: $(ls "$work" | grep keep.json.)"
grep -q "^snapshot: $work/keep.json: " "$work/full.err" || fail "full disk told as: $(cat "$work/full.err")"
echo "ok"
