# pellator-cli flash against pellator-sim on a pty, paced at 9600 baud: a file
# of each kind written by srec_cat from random data is flashed, and the image
# the simulated inverter programmed is compared with what srec_cat reads from
# the same file. Then a refused block and a missing file end with status 1.
source "$(dirname "$0")/lib.sh" "$1"
command -v srec_cat >/dev/null || { echo "srec_cat missing: skipped"; exit 0; }

head -c 1024 /dev/urandom >"$work/low.bin"
head -c 2048 /dev/urandom >"$work/high.bin"
head -c 4096 /dev/urandom >"$work/hex.bin"
head -c 3000 /dev/urandom >"$work/fw.bin"
srec_cat "$work/low.bin" -binary "$work/high.bin" -binary -offset 0x8000 \
  -o "$work/fw.mot" -Motorola -address-length=3 -crlf
srec_cat "$work/hex.bin" -binary -offset 0x2000 -o "$work/fw.hex" -Intel -obs=16 -crlf

# flash FILE EXPECTED: flashes FILE into a fresh simulator and compares the
# image it programmed with EXPECTED.
flash() {
  local file="$1" expected="$2" out="$work/programmed.bin"
  rm -f "$out"
  start_sim --baud 9600 --erase-ms 1000 --firmware-out "$out"
  "$cli" --port "$port" flash "$file" >"$work/flash.out" 2>"$work/flash.err" ||
    { cat "$work/flash.out" "$work/flash.err"; fail "flash $file failed"; }
  expect_line "$work/flash.out" "Update OK"
  grep -q "^Programming .*100%$" "$work/flash.out" || fail "no progress lines for $file"
  cmp "$expected" "$out" || fail "programmed image of $file differs"
}

# S-record: the loader never receives 0x400..0x7FFF, which stays erased.
srec_cat "$work/fw.mot" -Motorola -fill 0xFF 0x400 0x8000 -o "$work/fw.mot.expected" -binary
flash "$work/fw.mot" "$work/fw.mot.expected"

# HEX: each address counts a 16-bit word, so the 16 bytes of a record land
# at twice its offset from the first record; the image is whole blocks of 128.
srec_cat "$work/fw.hex" -Intel -offset -0x2000 -unsplit 32 0 16 -fill 0xFF 0 8192 \
  -o "$work/fw.hex.expected" -binary
flash "$work/fw.hex" "$work/fw.hex.expected"

flash "$work/fw.bin" "$work/fw.bin"

# The loader refuses a block: status 1 with the page's result.
start_sim --baud 9600 --erase-ms 1000 --loader-fault refuse-block=2
set +e
"$cli" --port "$port" flash "$work/fw.mot" >"$work/flash.out" 2>"$work/flash.err"
status=$?
set -e
[ $status -eq 1 ] || fail "refused block gave $status"
# The result names where the transfer stopped.
grep -q "^Systen Return Error: [0-9]*/[0-9]*" "$work/flash.err" || fail "refusal told as: $(cat "$work/flash.err")"

# A file that is not there.
set +e
"$cli" --port "$port" flash "$work/missing.mot" >"$work/flash.out" 2>"$work/flash.err"
status=$?
set -e
[ $status -eq 1 ] || fail "missing file gave $status"
expect_line "$work/flash.err" "Error: File Path Wrong"
grep -q "^Read FW File Fail" "$work/flash.err" || fail "missing file told as: $(cat "$work/flash.err")"
# Files as Unix tools write them: LF line ends and lower-case digits.
tr -d '\r' <"$work/fw.mot" | tr 'A-F' 'a-f' | sed 's/^s/S/' >"$work/lf.mot"
flash "$work/lf.mot" "$work/fw.mot.expected"

# A file cut short at a line: refused before anything is sent, with the reason.
head -n 3 "$work/fw.mot" >"$work/cut.mot"
start_sim --baud 9600 --erase-ms 1000
set +e
"$cli" --port "$port" --json flash "$work/cut.mot" >"$work/flash.out" 2>"$work/flash.err"
status=$?
set -e
[ $status -eq 1 ] || fail "cut file gave $status"
grep -q "no end record" "$work/flash.out" || fail "no reason for the cut file: $(cat "$work/flash.out")"
# In text mode the result names the reason too.
set +e
"$cli" --port "$port" flash "$work/cut.mot" >"$work/flash.out" 2>"$work/flash.err"
status=$?
set -e
[ $status -eq 1 ] || fail "cut file in text mode gave $status"
grep -q "^Read FW File Fail: .*no end record" "$work/flash.err" ||
  fail "text mode told the cut file as: $(cat "$work/flash.err")"

# Ctrl+C during a transfer asks nothing, says what it risks, and cancels.
head -c 20480 /dev/urandom >"$work/long.bin"
start_sim --baud 9600 --erase-ms 1000
set +e
# One Ctrl+C (--foreground: not a second one through timeout's process group).
timeout --foreground --preserve-status -s INT 5 "$cli" --port "$port" flash "$work/long.bin" >"$work/flash.out" \
  2>"$work/flash.err"
status=$?
set -e
[ $status -eq 1 ] || fail "interrupted flash gave $status"
grep -qF "A firmware update is running. Stopping now can leave the inverter without working firmware." \
  "$work/flash.err" || fail "no warning: $(cat "$work/flash.err")"
expect_line "$work/flash.err" "Cancelled."
echo "ok"
