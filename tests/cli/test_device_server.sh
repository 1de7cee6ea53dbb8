# pellator-cli through a serial device server that is not ours: socat carries
# a TCP port to the simulator's pty. Device Info, a setting write, the
# self-test and a firmware update put the same frames on the line (the
# simulator's own log) and the same image into the inverter as the same run
# on the serial port. A refused connection, an unknown host, and a connection
# lost mid-run and mid-transfer each say so; an echoing adapter works with
# --echo and without it the answers are not taken for whole.
source "$(dirname "$0")/lib.sh" "$1"
command -v socat >/dev/null || { echo "socat missing: skipped"; exit 0; }

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# start_logged SIMARGS...: a simulator with its frame log in $simlog.
start_logged() {
  local out="$work/sim.$RANDOM.out"
  simlog="$out.err"
  "$bin/pellator-sim" --verbose "$@" >"$out" 2>"$simlog" &
  sim_pids+=($!)
  for _ in $(seq 100); do
    [ -s "$out" ] && break
    sleep 0.05
  done
  port="$(head -n 1 "$out")"
  [ -e "$port" ] || { echo "simulator did not start: $(cat "$simlog")"; exit 1; }
}

# start_server DEVICE [fork]: socat from a free TCP port to DEVICE; $tcp is
# its address, $server_pid the process. With fork every client gets its own
# opening of the device, as a device server takes one session after another.
start_server() {
  local p log="$work/socat.$RANDOM.log" fork=""
  p="$(free_port)"
  [ "${2:-}" = fork ] && fork=",fork"
  socat -d -d "TCP-LISTEN:$p,bind=127.0.0.1,reuseaddr$fork" "FILE:$1,raw,echo=0" 2>"$log" &
  server_pid=$!
  sim_pids+=($server_pid)
  for _ in $(seq 100); do
    grep -q "listening on" "$log" && break
    sleep 0.05
  done
  tcp="tcp://127.0.0.1:$p"
}

# A device server serves one session at a time; socat with fork hands each
# client to a child of its own, and a child that is still closing keeps the
# device open and reads from it. The next session starts once the last
# child is gone, or its answers would be read by two.
server_idle() {
  [ -n "${server_pid:-}" ] || return 0
  for _ in $(seq 200); do
    pgrep -P "$server_pid" >/dev/null || return 0
    sleep 0.05
  done
  fail "the device server still serves the last session"
}

# The exchanges of a simulator's log, each request with its answer on one
# line, without their times. A request the page sent again because its answer
# came a tick late (a busy machine) is the same exchange once more: repeats
# in a row count once.
frames() {
  grep -E ' (<-|->) ' "$1" | sed -E 's/^[0-9]+ ms //' |
    awk '/^<-/ { if (q != "") print q; q = $0; next } { print q " " $0; q = "" } END { if (q != "") print q }' |
    uniq
}

cat >"$work/regs.txt" <<'REGS'
holding 23 text = "AB12345678"
input 3 = 3500
live off
REGS
head -c 3000 /dev/urandom >"$work/fw.bin"
sim_args=(--baud 9600 --registers "$work/regs.txt" --erase-ms 500)

# session PORT NAME: the same four operations; outputs under $work/NAME.*
session() {
  local p=(--port "$1" --period 150 --timeout 60)
  "$cli" "${p[@]}" info >"$work/$2.info" 2>"$work/$2.err" || fail "$2: info"
  server_idle
  "$cli" "${p[@]}" param "Connect Fac Low" 47.5 >"$work/$2.param" 2>>"$work/$2.err" ||
    fail "$2: param: $(cat "$work/$2.param" "$work/$2.err")"
  server_idle
  "$cli" "${p[@]}" autotest >"$work/$2.autotest" 2>>"$work/$2.err" || fail "$2: autotest"
  server_idle
  "$cli" "${p[@]}" flash "$work/fw.bin" >"$work/$2.flash" 2>>"$work/$2.err" || fail "$2: flash"
}

start_logged "${sim_args[@]}" --firmware-out "$work/serial.img"
session "$port" serial
serial_log="$simlog"
start_logged "${sim_args[@]}" --firmware-out "$work/tcp.img"
start_server "$port" fork
session "$tcp" tcp
tcp_log="$simlog"

cmp "$work/serial.info" "$work/tcp.info" || fail "Device Info differs"
expect_line "$work/tcp.info" "Serial No.: AB12345678"
expect_line "$work/tcp.param" "OK"
grep -q "Auto Test Passed" "$work/tcp.autotest" || fail "self-test: $(cat "$work/tcp.autotest")"
expect_line "$work/tcp.flash" "Update OK"
cmp "$work/fw.bin" "$work/tcp.img" || fail "the image programmed through TCP differs"
cmp "$work/serial.img" "$work/tcp.img" || fail "the images differ"
frames "$serial_log" >"$work/serial.frames"
frames "$tcp_log" >"$work/tcp.frames"
[ -s "$work/tcp.frames" ] || fail "no frames logged"
diff "$work/serial.frames" "$work/tcp.frames" >"$work/frames.diff" ||
  { head -20 "$work/frames.diff"; fail "the line carried other frames through TCP"; }

# Nothing listens: refused, exit 2, with the remedy.
set +e
"$cli" --port "tcp://127.0.0.1:$(free_port)" --timeout 5 info >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 2 ] || fail "refused connection gave $status"
grep -q "refused the connection" "$work/err.txt" || fail "refused told as: $(cat "$work/err.txt")"
grep -q "run the command again" "$work/err.txt" || fail "no remedy: $(cat "$work/err.txt")"
grep -q "COM Open Fail" "$work/err.txt" && fail "a refused connection told as COM Open Fail"

# A name nobody knows.
set +e
"$cli" --port "tcp://no-such-host.invalid:4001" --timeout 5 info >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 2 ] || fail "unknown host gave $status"
grep -q "The host no-such-host.invalid is not known." "$work/err.txt" ||
  fail "unknown host told as: $(cat "$work/err.txt")"

# The connection lost mid-run: the run ends as a failure with its own words.
start_logged --baud 9600
start_server "$port"
"$cli" --port "$tcp" --period 150 --timeout 60 info --follow >"$work/follow.out" 2>"$work/follow.err" &
cli_pid=$!
for _ in $(seq 100); do
  grep -q "Serial No." "$work/follow.out" && break
  sleep 0.05
done
kill "$server_pid"
set +e
wait "$cli_pid"
status=$?
set -e
[ $status -eq 1 ] || fail "lost connection gave $status"
grep -q "The connection to 127.0.0.1:[0-9]* was lost" "$work/follow.err" ||
  fail "loss told as: $(cat "$work/follow.err")"

# Lost mid-transfer: what the inverter may hold now, and what to do.
head -c 20000 /dev/urandom >"$work/big.bin"
start_logged --baud 9600 --erase-ms 200
start_server "$port"
"$cli" --port "$tcp" flash "$work/big.bin" >"$work/flash.out" 2>"$work/flash.err" &
cli_pid=$!
for _ in $(seq 200); do
  grep -q "^Programming" "$work/flash.out" && break
  sleep 0.05
done
grep -q "^Programming" "$work/flash.out" || fail "the transfer did not start: $(cat "$work/flash.err")"
kill "$server_pid"
set +e
wait "$cli_pid"
status=$?
set -e
[ $status -eq 1 ] || fail "transfer cut gave $status"
grep -q "may now hold only part of the new firmware" "$work/flash.err" ||
  fail "cut transfer told as: $(cat "$work/flash.err")"

# An adapter that echoes, through the device server: with --echo the echo is
# taken back; without it no answer is whole.
start_logged --baud 9600 --echo --registers "$work/regs.txt"
start_server "$port" fork
"$cli" --port "$tcp" --echo --period 150 info >"$work/echo.out" 2>"$work/echo.err" ||
  fail "echo: $(cat "$work/echo.err")"
expect_line "$work/echo.out" "Serial No.: AB12345678"
server_idle
set +e
"$cli" --port "$tcp" --period 150 --timeout 3 info >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "an echo taken for the answer gave $status"
echo "ok"
