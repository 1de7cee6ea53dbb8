# Makes the PDF from the manual, checks each picture the manual names on its
# own, and that a manual naming a missing picture does not build.
set -euo pipefail
tool="$1"
manual="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$tool" "$manual" "$work/manual.pdf" || fail "the manual does not build"
head -c 5 "$work/manual.pdf" | grep -q '%PDF-' || fail "no PDF made"
pages="$(grep -ac '/Type /Page\b' "$work/manual.pdf" || true)"
[ "$pages" -ge 5 ] || fail "only $pages pages"
pictures="$(grep -oE '!\[[^]]*\]\([^)]+\)' "$manual" | sed -E 's/.*\(([^)]+)\)/\1/')"
[ -n "$pictures" ] || fail "the manual shows no picture"
images_in_pdf="$(grep -ac '/Subtype /Image' "$work/manual.pdf" || true)"
for p in $pictures; do
  [ -s "$(dirname "$manual")/$p" ] || fail "the manual names $p, which does not exist"
done
[ "$images_in_pdf" -ge "$(wc -w <<<"$pictures")" ] || fail "the PDF holds $images_in_pdf pictures"

# The tool itself refuses a picture that is not there.
mkdir -p "$work/broken"
printf '# Broken\n\n![gone](images/gone.png)\n' >"$work/broken/manual.md"
if "$tool" "$work/broken/manual.md" "$work/broken.pdf" 2>"$work/err"; then
  fail "a manual with a missing picture was built"
fi
grep -q 'images/gone.png' "$work/err" || fail "the missing picture is not named: $(cat "$work/err")"
echo "manual OK: $pages pages"
