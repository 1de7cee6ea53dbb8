# pellator-cli readcmd against pellator-sim: the two block reads and every
# pair of the Read CMD page, with register values chosen to hit its rules.
source "$(dirname "$0")/settings_lib.sh" "$1"
o="$work/out.txt"

cat >"$work/regs.txt" <<'REGS'
holding 0 = 0x0101
holding 1 = 1
holding 3 = 255
holding 4 = 30
holding 5 = 9500
holding 90 = 10
holding 91 = 0
holding 92 = 60
holding 93 = 19000
holding 94 = 255
holding 96 = 100
holding 97 = 500
holding 98 = 1
holding 99 = 4
holding 100 = 15
holding 107 = 0
holding 113 = 30
holding 114 = 2530
holding 115 = 2079
holding 117 = 0
holding 118 = 60
REGS
start_logged_sim --registers "$work/regs.txt" --baud 9600
run_cli "$o" --port "$port" --period 200 readcmd
[ $status -eq 0 ] || { cat "$o.err"; fail "readcmd gave $status"; }
expected='On/Off Start: On -- Auto start
SPI Enable: Enable
Q(v) IO Power: 30% - 60%
Fac Narrow: Enable
Active Mode: UnderEx Reac P
Reactive P: 30 %
FrqLoadEnable: Disable
LVFRT Enable: Disable
FLoad Rate: 1.5
Q(v) IO Volt: 253 - 207
Active Power: 100 %
Power Factor: -0.05
P1: 10% [1.00]
P2: 60% [0.90]
P4: 100% [-0.95]
OK'
[ "$(cat "$o")" = "$expected" ] || { cat "$o"; fail "readcmd output"; }
expect_requests $'1 3 90 45\n1 3 0 45'

run_cli "$o" --port "$port" --period 200 --json readcmd
grep -q '"id":1206,"caption":"Q(v) IO Volt:","value":"253 - 207"' "$o" || fail "json"
grep -q '"id":1021,"caption":"","value":"P4: 100% \[-0.95\]"' "$o" || fail "json point"

# No answer: the page repeats its read until the time-out ends the run.
run_cli "$o" --port "$port" --addr 9 --period 150 --timeout 2 readcmd
[ $status -eq 1 ] || fail "silent inverter gave $status"
run_cli "$o" --port "$port" readcmd extra
[ $status -eq 2 ] || fail "extra argument gave $status"
echo "ok"
