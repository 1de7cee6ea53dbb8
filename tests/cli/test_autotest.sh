# pellator-cli autotest against pellator-sim: a passing run with its report
# byte for byte, a second run appending, a failing step, a test that never
# starts, a silent inverter, a lossy line and a disk that fills mid-run; the
# certificates of a passed and a failed run read back as text and rendered
# under the build's screenshots folder for a person to look at.
source "$(dirname "$0")/lib.sh" "$1"

cat >"$work/regs.txt" <<'REGS'
holding 9 text = "AB1.2"
holding 23 text = "AB12345678"
REGS
report="$work/prog/Auto test report of AB12345678.txt"

# The report of one passing run, the header's date and time aside.
expected_run() {  # DATE TIME
  printf '\r\n\r\n\r\n*******************************************************'
  printf '\r\n    SerialNO.    :  AB12345678\r\n    FW Version   :  AB1.2'
  printf '\r\n    Test Date    :  %s\r\n    Start Time   :  %s' "$1" "$2"
  step() { printf '\r\n\r\n    %s\r\n Limit Value  :  %s\r\n Trip Value   :  %s\r\n Step Result  :   Pass' "$@"; }
  step "59.S2 1.15Un Volt" "264.5 V -- 200 ms" "264.6 V -- 196 ms"
  step "27.s1 0.85Un Volt" "195.5 V -- 1500 ms" "195.4 V -- 1488 ms"
  step "81>s2 Freqency" "51.50 Hz -- 100 ms" "51.51 Hz -- 98 ms"
  step "81<S2 Freqency" "47.50 Hz -- 100 ms" "47.49 Hz -- 97 ms"
  step "59.S1 1.10Un Volt" "253.0 V -- 3000 ms" "253.1 V -- 2984 ms"
  step "27.s2 0.40Un Volt" "92.0 V -- 200 ms" "91.9 V -- 195 ms"
  step "81>s1 Freqency" "50.20 Hz -- 100 ms" "50.21 Hz -- 99 ms"
  step "81<S1 Freqency" "49.80 Hz -- 100 ms" "49.79 Hz -- 96 ms"
}
shots="$bin/../screenshots"
mkdir -p "$shots"
# check_certificate PDF NAME TEXT...: the PDF holds each TEXT, embeds its
# fonts, and is rendered as NAME.png among the screenshots.
check_certificate() {
  local pdf="$1" name="$2"
  shift 2
  [ -s "$pdf" ] || fail "no certificate $pdf"
  pdftotext -layout "$pdf" "$work/cert.txt" || fail "pdftotext could not read $pdf"
  for want in "$@"; do
    grep -qF -- "$want" "$work/cert.txt" || { cat "$work/cert.txt"; fail "certificate lacks '$want'"; }
  done
  [ "$(pdfinfo "$pdf" | awk '/^Pages:/ {print $2}')" = 1 ] || fail "certificate is not one page"
  pdfinfo "$pdf" | grep -q "^Page size: .*(A4)" || fail "certificate is not A4"
  pdffonts "$pdf" | tail -n +3 | awk '$(NF-4) != "yes" { bad = 1 } END { exit bad }' ||
    fail "a font of the certificate is not embedded"
  pdftoppm -png -r 100 -singlefile "$pdf" "$shots/$name" || fail "pdftoppm could not render $pdf"
}

# The dates and times the report's headers give, one "DATE TIME" per run.
header_times() {
  tr -d '\r' <"$report" | awk -F':  ' '/Test Date/ {d=$2} /Start Time/ {print d, $2}'
}

start_sim --registers "$work/regs.txt" --baud 9600
"$cli" --port "$port" --period 150 autotest --pdf "$work/passed.pdf" >"$work/out.txt" ||
  fail "passing run gave $?"
cat "$work/out.txt"
[ "$(grep -c ': limit ' "$work/out.txt")" -eq 8 ] || fail "expected 8 step lines"
[ "$(head -n 1 "$work/out.txt")" = "1 59.S2 1.15Un Volt: limit 264.5 V -- 200 ms, trip 264.6 V -- 196 ms, Pass" ] ||
  fail "first step line"
expect_line "$work/out.txt" "3 81>s2 Freqency: limit 51.50 Hz -- 100 ms, trip 51.51 Hz -- 98 ms, Pass"
expect_line "$work/out.txt" "TestState: Auto Test Passed"
expect_line "$work/out.txt" "Report: $report"
read -r date time < <(header_times)
[[ "$date" =~ ^[0-9]{2}/[0-9]{2}/[0-9]{4}$ && "$time" =~ ^[0-9]{2}:[0-9]{2}:[0-9]{2}$ ]] ||
  fail "header date '$date' time '$time'"
cmp <(expected_run "$date" "$time") "$report" || fail "report bytes differ"
expect_line "$work/out.txt" "Certificate: $work/passed.pdf"
check_certificate "$work/passed.pdf" autotest-certificate-passed \
  "Auto test report of AB12345678" "CEI 0-21" "D3T1P1U2M1S5" "AB1.2" "$date" "$time" \
  "59.S2 1.15Un Volt" "264.5 V -- 200 ms" "230.2 V -- 264.6 V" "264.6 V -- 196 ms" \
  "81<S1 Freqency" "49.79 Hz -- 96 ms" "Auto Test Passed"
[ "$(grep -c " Pass *$" "$work/cert.txt")" -eq 8 ] || fail "certificate lacks a passed step"

# A second run appends a new header and its steps.
"$cli" --port "$port" --period 150 autotest >/dev/null || fail "second run gave $?"
mapfile -t runs < <(header_times)
[ "${#runs[@]}" -eq 2 ] || fail "expected two headers"
cmp <(expected_run ${runs[0]}; expected_run ${runs[1]}) "$report" || fail "appended report differs"

# A step that trips too late ends the run: exit 1 with the final text.
start_sim --registers "$work/regs.txt" --selftest-fail 3
set +e
"$cli" --port "$port" --period 150 autotest --pdf "$work/failed.pdf" >"$work/out.txt" 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "failing step gave $status"
expect_line "$work/err.txt" "Auto Test Failed"
expect_line "$work/out.txt" "3 81>s2 Freqency: limit 51.50 Hz -- 100 ms, trip 51.51 Hz -- 150 ms, Fail"
tr -d '\r' <"$report" | tail -n 1 | grep -qx " Step Result  :   Fail" || fail "report ends without the failed step"
check_certificate "$work/failed.pdf" autotest-certificate-failed \
  "51.51 Hz -- 150 ms" "Auto Test Failed"
[ "$(grep -c " not run *$" "$work/cert.txt")" -eq 5 ] || fail "certificate lacks the steps not run"
grep -qE "81>s2 Freqency .* Fail *$" "$work/cert.txt" || fail "certificate lacks the failed step"

# A certificate that cannot be written is no success, though the test
# passed; --pdf needs a name.
start_sim --registers "$work/regs.txt"
set +e
"$cli" --port "$port" --period 150 autotest --pdf /nonexistent-dir/c.pdf >"$work/out.txt" 2>"$work/err.txt"
status=$?
"$cli" --port "$port" autotest --pdf= >/dev/null 2>&1
usage=$?
set -e
[ $status -eq 1 ] || fail "unwritable certificate gave $status"
grep -qF "/nonexistent-dir/c.pdf" "$work/err.txt" || fail "unwritable certificate not named"
[ $usage -eq 2 ] || fail "empty --pdf gave $usage"

# A test that never starts.
start_sim --registers "$work/regs.txt" --selftest-never-start
set +e
"$cli" --port "$port" --period 150 autotest >"$work/out.txt" 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "never starting gave $status"
expect_line "$work/out.txt" "TestState: Start Failed"

# An inverter that does not answer (another address).
set +e
"$cli" --port "$port" --addr 7 --period 150 autotest >"$work/out.txt" 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "silent inverter gave $status"
expect_line "$work/err.txt" "Communication fault"

# A line that falls silent during a step: that step is in the report as not
# read, and the run says the report is incomplete.
rm -f "$report"
start_sim --registers "$work/regs.txt" --fault silence-after=12
set +e
"$cli" --port "$port" --period 150 autotest >"$work/out.txt" 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "silent line gave $status"
expect_line "$work/out.txt" "TestState: Communication fault"
expect_line "$work/out.txt" "2 27.s1 0.85Un Volt: not read"
grep -qF "Report incomplete" "$work/err.txt" || fail "no 'Report incomplete' on stderr"
tr -d '\r' <"$report" | tail -n 1 | grep -qx " Step Result  :  not read" ||
  fail "report does not end with the step not read"

# A lossy line: the inverter passes, but the ends of some steps fall between
# the reads that came back. Which ones depends on the timing of a real line,
# so each run is held to what it says, until one has missed a step: the
# steps not read are in the report in their places, and such a report is no
# success.
missed=0
for seed in 2 3 4 5; do
  rm -f "$report"
  start_sim --registers "$work/regs.txt" --fault drop=0.4 --seed "$seed"
  set +e
  "$cli" --port "$port" --period 150 autotest >"$work/out.txt" 2>"$work/err.txt"
  status=$?
  set -e
  expect_line "$work/out.txt" "TestState: Auto Test Passed"
  [ "$(tr -d '\r' <"$report" | grep -c '^ Step Result  :  ')" -eq 8 ] || fail "report lacks steps"
  not_read=$(grep -c ': not read$' "$work/out.txt" || true)
  [ "$(tr -d '\r' <"$report" | grep -c '^ Step Result  :  not read$')" -eq "$not_read" ] ||
    fail "report and output disagree on the steps not read"
  if [ "$not_read" -eq 0 ]; then
    [ $status -eq 0 ] || fail "whole report on a lossy line gave $status"
    continue
  fi
  [ $status -eq 1 ] || fail "report with $not_read steps not read gave $status"
  grep -qF "Report incomplete" "$work/err.txt" || fail "no 'Report incomplete' on stderr"
  missed=1
  break
done
[ $missed -eq 1 ] || fail "no lossy run missed a step's end"

# The disk fills mid-run (no file of the run may pass 1024 bytes): the report
# is cut back to its last whole block and the run exits 1.
rm -f "$report"
start_sim --registers "$work/regs.txt"
set +e
(ulimit -f 1; trap '' XFSZ; exec "$cli" --port "$port" --period 150 autotest) 2>"$work/err.txt" |
  cat >"$work/out.txt"
status=${PIPESTATUS[0]}
set -e
[ $status -eq 1 ] || fail "run on a full disk gave $status"
grep -qF "The test report cannot be written:" "$work/err.txt" || fail "no word of the failed write"
expect_line "$work/out.txt" "TestState: Auto Test Passed"
read -r date time < <(header_times)
size=$(stat -c %s "$report")
[ "$size" -le 1024 ] || fail "report of $size bytes"
cmp -n "$size" <(expected_run "$date" "$time") "$report" || fail "report is not a cut of the run"
tr -d '\r' <"$report" | tail -n 1 | grep -qx " Step Result  :   Pass" || fail "report ends mid-block"
echo "ok"
