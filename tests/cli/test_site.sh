# pellator-cli site against a service desk written from the packet layout
# (service_desk.py) and pellator-sim: login, page, start, the fourteen value
# texts compared with the page as `info` reads it, stop, close; then a desk
# with another code, and the usage errors.
source "$(dirname "$0")/lib.sh" "$1"
desk="$(dirname "$0")/service_desk.py"

cat >"$work/regs.txt" <<'REGS'
live off
holding 23 text = "AB12345678"
holding 73 = 315
input 3 = 3500
input 14 = 2304
REGS
start_sim --registers "$work/regs.txt"

# The page as this inverter shows it, with the control of each value.
"$cli" --port "$port" --period 150 --json info >"$work/info.json"

# wait_port FILE: the desk's port, once it listens.
wait_port() {
  for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.05; done
  [ -s "$1" ] || fail "the desk did not start"
  cat "$1"
}

python3 "$desk" "$work/port1" 4711 "$work/texts.txt" &
desk_pid=$!
link_port="$(wait_port "$work/port1")"
set +e
PELLATOR_LINK_CODE=4711 "$cli" --port "$port" --period 150 site 127.0.0.1 "$link_port" \
  >"$work/site.out" 2>"$work/site.err"
status=$?
set -e
wait "$desk_pid" || { cat "$work/site.out" "$work/site.err"; fail "the desk failed"; }
cat "$work/site.out"
[ "$status" -eq 0 ] || { cat "$work/site.err"; fail "site exit $status, expected 0"; }
expect_line "$work/site.out" "Connect To Server Ok"
expect_line "$work/site.out" "Net System Redy"
expect_line "$work/site.out" "Connection Lost"
if grep -q 4711 "$work/site.out" "$work/site.err"; then fail "the service code was printed"; fi

# Each text the desk received is the value the page shows for that control.
python3 - "$work/info.json" "$work/texts.txt" <<'PY'
import json, sys
info = json.load(open(sys.argv[1]))
values = {p["id"]: p["value"] for p in info["pairs"]}
got = {}
for line in open(sys.argv[2]):
    label, _, text = line.rstrip("\n").partition(" ")
    got[int(label)] = text
assert len(got) == 14, got
for label, value in values.items():
    assert got[label] == value, (label, got[label], value)
assert any(v for v in values.values()), "no value was read"
print("mirrored %d values, %d of them on the page" % (len(got), len(values)))
PY

# A desk with another code: the site gives up after five logins.
python3 "$desk" "$work/port2" 4711 "$work/texts2.txt" --wrong &
desk_pid=$!
link_port="$(wait_port "$work/port2")"
set +e
"$cli" --port "$port" site 127.0.0.1 "$link_port" --code 1234 >"$work/wrong.out" 2>"$work/wrong.err"
status=$?
set -e
kill "$desk_pid" 2>/dev/null || true
[ "$status" -eq 1 ] || fail "wrong code: exit $status, expected 1"
grep -q "Verification Code Wrong" "$work/wrong.err" || fail "no 'Verification Code Wrong'"

# Nobody listening: the connect fails.
set +e
"$cli" --port "$port" site 127.0.0.1 1 --code 1 >"$work/none.out" 2>"$work/none.err"
status=$?
set -e
[ "$status" -eq 1 ] || fail "no desk: exit $status, expected 1"
grep -q "Connect To Server Fail" "$work/none.err" || fail "no 'Connect To Server Fail'"

# Usage errors.
for args in "site 127.0.0.1" "site 127.0.0.1 0 --code 1" "site 127.0.0.1 9999 --code 1" \
  "site 127.0.0.1 5000 --code 12345" "site 127.0.0.1 5000 --code x" "site 127.0.0.1 5000" \
  "site ss 5000 --code 1"; do
  set +e
  env -u PELLATOR_LINK_CODE "$cli" $args >/dev/null 2>"$work/usage.err"
  status=$?
  set -e
  [ "$status" -eq 2 ] || fail "'$args': exit $status, expected 2"
done
echo "site: ok"

# An image pushed from the desk, checked at the site, then programmed into the
# inverter's S-record loader when the desk starts the run again.
python3 -c "
import random
r = random.Random(5)
image = bytearray(0x8400)
for i in list(range(0x400)) + list(range(0x8000, 0x8400)):
    image[i] = r.randrange(256)
open('$work/image.bin', 'wb').write(bytes(image))"
start_sim --firmware-out "$work/programmed.bin" --erase-ms 100
python3 "$desk" "$work/port3" 4711 "$work/flash.txt" --flash "$work/image.bin" &
desk_pid=$!
link_port="$(wait_port "$work/port3")"
set +e
PELLATOR_LINK_CODE=4711 "$cli" --port "$port" site 127.0.0.1 "$link_port" >"$work/flash.out" 2>&1
status=$?
set -e
wait "$desk_pid" || { cat "$work/flash.out"; fail "the desk's image push failed"; }
cat "$work/flash.out"
[ "$status" -eq 0 ] || fail "flash: site exit $status"
expect_line "$work/flash.out" "Receiving File..."
grep -qx "End--264--[0-9]*,[0-9]*" "$work/flash.out" || fail "no End-- status"
expect_line "$work/flash.out" "Update OK"
cmp <(head -c 1024 "$work/image.bin") <(head -c 1024 "$work/programmed.bin") || fail "low kilobyte"
cmp <(tail -c 1024 "$work/image.bin") <(tail -c +32769 "$work/programmed.bin" | head -c 1024) \
  || fail "kilobyte from 0x8000"
echo "site flash: ok"
