#!/usr/bin/env bash
# Builds the Debian package as a user does, with the README's own install
# commands in a fresh clone of this repository, and checks what the user gets:
# no compiler warning, the package file the README names, lintian, the
# AppStream metainfo, the desktop entry and the man pages at 80 columns.
#   bash scripts/check-release.sh [WORKDIR]
set -euo pipefail
cd "$(dirname "$0")/.."
top="$PWD"
if [ $# -ge 1 ]; then
  work="$1"
else
  work="$(mktemp -d)"
  trap 'rm -rf "$work"' EXIT
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The README's install block: the build line and the apt line, as written.
build_line="$(grep -E '^    cmake -S \. -B build .*--target package' README.md | head -n 1 | sed 's/^ *//')"
apt_line="$(grep -E '^    sudo apt install \./build/' README.md | head -n 1 | sed 's/^ *//')"
[ -n "$build_line" ] || fail "the README has no package build line"
[ -n "$apt_line" ] || fail "the README has no apt install line"

rm -rf "$work/src"
git clone -q --no-hardlinks "$top" "$work/src"
# What is not committed yet is built too, so a run before a commit checks it.
git -C "$top" diff HEAD --binary | git -C "$work/src" apply --allow-empty
cd "$work/src"
echo "$build_line"
bash -c "$build_line" >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; fail "the README's build line"; }
if grep -E '(^|: )warning: ' "$work/build.log" >"$work/warnings.log"; then
  head -n 20 "$work/warnings.log"
  fail "the Release build warns"
fi

# The user's build does what the tests ask of the programs.
QT_QPA_PLATFORM=offscreen ctest --test-dir build -R '^(cli|install)\.' -j "$(nproc)" --timeout 600 \
  --output-on-failure >"$work/ctest.log" 2>&1 || { tail -n 40 "$work/ctest.log"; fail "the Release build's tests"; }

# The apt line names the package file the build made, and only it.
pattern="$(sed -E 's|.*apt install (\./build/[^ ]+).*|\1|' <<<"$apt_line")"
# shellcheck disable=SC2206
debs=($pattern)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "$pattern matches ${debs[*]}"
deb="${debs[0]}"
echo "package: $deb"

lintian --fail-on error,warning --no-tag-display-limit "$deb" | tee "$work/lintian.log" ||
  fail "lintian: $(cat "$work/lintian.log")"

unpacked="$work/unpacked"
rm -rf "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
appstreamcli validate --no-net "$unpacked"/usr/share/metainfo/*.xml || fail "appstreamcli validate"
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop || fail "desktop-file-validate"
for page in "$unpacked"/usr/share/man/man1/*.1.gz; do
  wide="$(MANWIDTH=80 MAN_KEEP_FORMATTING=0 man -l "$page" 2>&1 | col -b | awk 'length > 80')"
  [ -z "$wide" ] || fail "$(basename "$page") is wider than 80 columns: $wide"
done

# One version everywhere: the package, the programs' --version.
version="$(dpkg-deb -f "$deb" Version)"
for program in pellator pellator-cli pellator-sim; do
  said="$("$work/src/build/bin/$program" --version | head -n 1)"
  [ "$said" = "$program $version" ] || fail "$program --version says '$said', the package $version"
done
echo "release OK: $(basename "$deb")"
