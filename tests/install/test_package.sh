# Builds the Debian package and checks its control data: what it depends on,
# who maintains it, what it says it is.
set -euo pipefail
build="$1"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
rm -f "$build"/pellator_*.deb
cmake --build "$build" --target package >"$build/package.log" 2>&1 || { tail -n 30 "$build/package.log"; fail "package"; }
deb="$(ls "$build"/pellator_*.deb)"
[ -s "$deb" ] || fail "no package"

depends="$(dpkg-deb -f "$deb" Depends)"
for p in libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6serialport6 libqt6network6 qt6-qpa-plugins \
         fonts-dejavu-core fonts-liberation fonts-wqy-microhei; do
  grep -qE "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = pellator ] || fail "package name"
[ -n "$(dpkg-deb -f "$deb" Maintainer)" ] || fail "no maintainer"
grep -q 'PV inverters' <<<"$(dpkg-deb -f "$deb" Description)" || fail "no description"
contents="$(dpkg-deb -c "$deb")"
for f in "./usr/bin/pellator-cli" "./usr/share/pellator/Pellator User Manual.pdf" \
  "./usr/share/applications/pellator.desktop"; do
  grep -qF "$f" <<<"$contents" || fail "$f is not in the package"
done
echo "package OK: $depends"
