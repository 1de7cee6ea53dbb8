# Makes the PDF from the manual and reads it back as a reader's tools do:
# every heading is a bookmark, in the order of the pages; the contents page
# lists the chapters; the text layer holds letters, not ligatures, and no
# Markdown escape; the appendix names every setting and grid command that the
# program's own lists give; each picture the manual names is in the PDF; and a
# manual naming a missing picture or a heading that is not there does not build.
set -euo pipefail
tool="$1"
manual="$2"
cli="$3"
shift 3
pictures=("$@")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

"$tool" "$manual" "$work/manual.pdf" "${pictures[@]}" >/dev/null || fail "the manual does not build"
head -c 5 "$work/manual.pdf" | grep -q '%PDF-' || fail "no PDF made"
pdfinfo "$work/manual.pdf" >"$work/info" 2>&1 || fail "pdfinfo cannot read the PDF: $(cat "$work/info")"
pages="$(sed -n 's/^Pages: *//p' "$work/info")"
[ "$pages" -ge 5 ] || fail "only $pages pages"

# The bookmarks, as pdftohtml lists the outline: every heading of the manual
# (code marks and emphasis dropped) and of the appendix, in page order.
pdftohtml -xml -i -stdout "$work/manual.pdf" 2>/dev/null >"$work/xml" || true
grep -o '<item page="[0-9]*">[^<]*</item>' "$work/xml" |
  sed -E 's/<item page="([0-9]*)">(.*)<\/item>/\1\t\2/; s/&#34;/"/g; s/&amp;/\&/g; s/&lt;/</g; s/&gt;/>/g' \
    >"$work/outline"
[ -s "$work/outline" ] || fail "the PDF has no bookmarks"
awk -F'\t' '$1 < last { print "bookmark out of page order: " $2; bad = 1 } { last = $1 } END { exit bad }' \
  "$work/outline" || fail "bookmarks out of order"
awk '/^```/ { fence = !fence; next } !fence && /^#{1,3} / { sub(/^#+ +/, ""); gsub(/[`*]/, ""); print }' \
  "$manual" >"$work/headings"
for extra in "A Settings and grid commands" "Contents"; do echo "$extra" >>"$work/headings"; done
while IFS= read -r heading; do
  cut -f2 "$work/outline" | grep -qxF -- "$heading" || fail "no bookmark for \"$heading\""
done <"$work/headings"

# Nothing runs off the text area (18 mm margins of an A4 page of 595 points):
# a word beyond it is cut off on paper.
pdftotext -bbox "$work/manual.pdf" - |
  awk -F'"' '/<page / { page++ } /<word / && $6 + 0 > 545 { print "page " page ": " $0; bad = 1 } END { exit bad }' \
    >"$work/wide" || fail "text beyond the right margin: $(head -3 "$work/wide")"

pdftotext -enc UTF-8 "$work/manual.pdf" "$work/text.txt"
# U+FB00 to U+FB06: ff, fi, fl, ffi, ffl, long st, st.
if grep -n -P '[\x{FB00}-\x{FB06}]' "$work/text.txt" >"$work/ligatures"; then
  fail "ligatures in the text layer: $(head -3 "$work/ligatures")"
fi
grep -q 'configuration file' "$work/text.txt" || fail "\"file\" is not found in the text"
if grep -nF '\|' "$work/text.txt" >"$work/escapes"; then
  fail "a Markdown escape in the text: $(head -3 "$work/escapes")"
fi
pdftotext -enc UTF-8 -f 2 -l 3 "$work/manual.pdf" "$work/contents.txt"
grep -q '^Contents' "$work/contents.txt" || fail "no contents page"
while IFS= read -r chapter; do
  grep -qF -- "$chapter" "$work/contents.txt" || fail "the contents lack \"$chapter\""
done < <(awk '/^```/ { fence = !fence; next } !fence && /^# [0-9]/ { sub(/^# +/, ""); gsub(/[`*]/, ""); print }' "$manual")

# The appendix against the program's own lists (pellator-cli prints them as
# the pages list them): every setting and grid command with its ID, read in
# the order the PDF draws its cells, one blank between words.
pdftotext -enc UTF-8 -raw "$work/manual.pdf" "$work/raw.txt"
sed -n '/^\f\?A Settings and grid commands$/,$p' "$work/raw.txt" | tr -s ' \n' '  ' >"$work/appendix.txt"
[ -s "$work/appendix.txt" ] || fail "no appendix"
for list in param gridcmd; do
  "$cli" "$list" --list >"$work/$list.list" || fail "pellator-cli $list --list failed"
  [ -s "$work/$list.list" ] || fail "pellator-cli $list --list printed nothing"
  while IFS= read -r item; do
    id="${item%%.*}"
    name="${item#*.}"
    grep -qF " $id $name " "$work/appendix.txt" || fail "the appendix lacks $item"
  done <"$work/$list.list"
done

# Every picture named is in the PDF (one named twice is held once).
count="$(grep -oE '!\[[^]]*\]\([^)]+\)' "$manual" | sed -E 's/.*\(//' | sort -u | wc -l)"
[ "$count" -gt 0 ] || fail "the manual shows no picture"
images_in_pdf="$(grep -ac '/Subtype /Image' "$work/manual.pdf" || true)"
[ "$images_in_pdf" -ge "$count" ] || fail "the PDF holds $images_in_pdf of $count pictures"

# The tool itself refuses a picture that is not there, and a link to no heading.
mkdir -p "$work/broken"
printf '# Broken\n\n![gone](images/gone.png)\n' >"$work/broken/manual.md"
if "$tool" "$work/broken/manual.md" "$work/broken.pdf" 2>"$work/err"; then
  fail "a manual with a missing picture was built"
fi
grep -q 'images/gone.png' "$work/err" || fail "the missing picture is not named: $(cat "$work/err")"
printf '# 1 One\n\nSee [nowhere](#sec-7.7).\n' >"$work/broken/manual.md"
if "$tool" "$work/broken/manual.md" "$work/broken.pdf" 2>"$work/err"; then
  fail "a manual with a link to no heading was built"
fi
grep -q 'sec-7.7' "$work/err" || fail "the broken link is not named: $(cat "$work/err")"
echo "manual OK: $pages pages, $(wc -l <"$work/outline") bookmarks"
