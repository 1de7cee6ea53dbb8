# pellator-cli record against pellator-sim: a read, a layout file saved and
# loaded again, the writes in their order, refusals and usage errors.
source "$(dirname "$0")/settings_lib.sh" "$1"
o="$work/out.txt"

printf 'holding 43 = 2\nholding 73 = 200\nholding 99 = 1\nholding 5 = 19500\nholding 23 text = "PEL0012345"\n' \
  >"$work/regs.txt"
start_logged_sim --no-lock --registers "$work/regs.txt"
p=(--port "$port")

run_cli "$o" "${p[@]}" record --mode vde --read --save "$work/site"
[ $status -eq 0 ] || { cat "$o" "$o.err"; fail "read gave $status"; }
expect_line "$o" "Serial nomber: PEL0012345"
expect_line "$o" "Voltage decrease protection (U<)(V): 184.0"
expect_line "$o" "PF as a fixed value from P/PEmax (linear): 0.95"
expect_line "$o" "PF as a fixed value from P/PEmax (linear): overexcited"
last_line "$o" "site.dat"
[ -f "$work/site.dat" ] || fail "no layout file"
[ "$(grep -c $'\r$' "$work/site.dat")" -eq 82 ] || fail "layout file is not 82 CR LF lines"
grep -qF 'Pel.Layout.edit[=]184.0[;]' "$work/site.dat" || fail "U< not in the file"
expect_requests $'1 3 0 45\n1 3 45 45\n1 3 90 45\n1 3 135 45'

# A loaded file marks everything changed: its fields go out in table order.
sed -i 's/Pel.Layout.edit\[=\]184.0\[;\]/Pel.Layout.edit[=]190.5[;]/' "$work/site.dat"
run_cli "$o" "${p[@]}" record --mode vde --load "$work/site.dat" --write
[ $status -eq 0 ] || { cat "$o" "$o.err"; fail "write gave $status"; }
last_line "$o" "Set OK"
take_requests
[ "$(echo "$got" | head -n 4)" = $'1 3 0 45\n1 3 45 45\n1 6 2 1\n1 6 99 1' ] || fail "write began with: $got"
echo "$got" | grep -qx "1 6 3 100" || fail "power limit not written: $got"
echo "$got" | grep -qx "1 6 19 1905" || fail "U< not written: $got"
echo "$got" | grep -qx "1 6 5 19500" || fail "fixed PF not written: $got"

# The record printed to an A4 PDF headless, in the language in use.
run_cli "$o" "${p[@]}" record --mode cei --load "$work/site.dat" --pdf "$work/site.pdf"
[ $status -eq 0 ] || { cat "$o" "$o.err"; fail "pdf gave $status"; }
[ -s "$work/site.pdf" ] || fail "no PDF"
if command -v pdftotext >/dev/null; then
  pdftotext "$work/site.pdf" "$work/site.txt" || fail "pdftotext could not read the PDF"
  for want in "Project Layout" "PEL0012345" "190.5" "Other Setting" "Standard CEI 0-21 charcteristic curve"; do
    grep -qF "$want" "$work/site.txt" || fail "PDF lacks '$want'"
  done
  pdffonts "$work/site.pdf" | tail -n +3 | awk '$(NF-4) != "yes" { bad = 1 } END { exit bad }' ||
    fail "a font is not embedded"
fi
run_cli "$o" "${p[@]}" record --mode vde --pdf /nonexistent-dir/site.pdf
[ $status -eq 1 ] || fail "unwritable PDF gave $status"
grep -qF "/nonexistent-dir/site.pdf" "$o.err" || fail "unwritable PDF not named"
# A full disk (writes beyond a few kilobytes fail): exit 1, and the older
# PDF of that name is still whole; nothing is left beside it.
cp "$work/site.pdf" "$work/kept.pdf"
set +e
(trap '' XFSZ; ulimit -f 8; exec "$cli" "${p[@]}" record --mode cei --load "$work/site.dat" \
  --pdf "$work/kept.pdf" >"$o" 2>"$o.err" </dev/null)
status=$?
set -e
[ $status -eq 1 ] || { cat "$o" "$o.err"; fail "PDF on a full disk gave $status"; }
cmp -s "$work/site.pdf" "$work/kept.pdf" || fail "the older PDF was damaged by a failed write"
[ ! -e "$work/kept.pdf.new" ] || fail "a partial PDF was left beside the old one"

# A letter: nothing written after the reads, exit 1 with the status.
sed -i 's/Pel.Layout.edit\[=\]190.5\[;\]/Pel.Layout.edit[=]x19[;]/' "$work/site.dat"
run_cli "$o" "${p[@]}" record --mode vde --load "$work/site.dat" --write
[ $status -eq 1 ] || fail "bad field gave $status"
last_line "$o" "Input Data Error: 201-0"
expect_requests $'1 3 0 45\n1 3 45 45'

# A layout file that is no file is refused with its reason, never read: a FIFO
# would hold the command for ever and /dev/zero would never end.
mkfifo "$work/fifo.dat"
for special in "$work/fifo.dat" /dev/zero; do
  set +e
  timeout 10 "$cli" "${p[@]}" record --mode vde --load "$special" >"$o" 2>"$o.err"
  status=$?
  set -e
  [ $status -eq 1 ] || fail "--load $special gave $status"
  grep -qF "it is not a regular file" "$o.err" || fail "--load $special told as: $(cat "$o.err")"
done

for args in "record" "record --mode x" "record --mode vde --read --load f" "record --mode cei extra" \
            "record --mode vde --pdf="; do
  run_cli "$o" "${p[@]}" $args
  [ $status -eq 2 ] || fail "'$args' gave $status"
done
run_cli "$o" --port /dev/nonexistent-port record --mode cei --read
[ $status -eq 2 ] || fail "missing port gave $status"
grep -qF "COM Open Fail" "$o.err" || fail "no COM Open Fail"
echo ok
