# Installs the build into a temporary prefix and checks that every file a
# user's system needs is there, that the installed CLI keeps to the user's
# folders when it cannot write its own, and that the completion completes.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "install"; }

expect=(
  bin/pellator bin/pellator-cli bin/pellator-sim
  share/pellator/Pel_Language_English.ini share/pellator/Pel_Language_German.ini
  share/pellator/Pel_Language_Italian.ini share/pellator/Pel_Language_SimpleChinese.ini
  "share/pellator/Pellator User Manual.pdf"
  share/applications/pellator.desktop
  share/icons/hicolor/48x48/apps/pellator.png share/icons/hicolor/256x256/apps/pellator.png
  share/bash-completion/completions/pellator-cli
  share/doc/pellator/copyright share/doc/pellator/changelog.gz
  share/metainfo/com.varnholt.pellator.metainfo.xml
)
for f in "${expect[@]}"; do
  [ -s "$prefix/$f" ] || fail "no $f in the install"
done
for p in pellator pellator-cli pellator-sim; do
  [ -x "$prefix/bin/$p" ] || fail "bin/$p is not executable"
done

# The desktop entry starts the window and names an icon that is installed.
desktop="$prefix/share/applications/pellator.desktop"
grep -qx 'Exec=pellator' "$desktop" || fail "desktop entry does not start pellator"
grep -qx 'Icon=pellator' "$desktop" || fail "desktop entry names another icon"
grep -q '^Categories=.*Electronics' "$desktop" || fail "desktop entry has no fitting category"
file "$prefix/share/icons/hicolor/256x256/apps/pellator.png" | grep -q '256 x 256' ||
  fail "the 256x256 icon is another size"

# The man pages carry the programs' own help; gzipped where the build had
# gzip, as man pages are kept on Debian.
man_page() {
  local page="$prefix/share/man/man1/$1.1"
  if command -v gzip >/dev/null; then
    [ ! -e "$page" ] || fail "$1.1 installed uncompressed"
    [ -s "$page.gz" ] || fail "no share/man/man1/$1.1.gz in the install"
    gzip -dc "$page.gz" || fail "$1.1.gz is no gzip file"
  else
    [ -s "$page" ] || fail "no share/man/man1/$1.1 in the install"
    cat "$page"
  fi
}
man_page pellator >"$work/gui.1"
man_page pellator-cli >"$work/cli.1"
man_page pellator-sim >"$work/sim.1"
grep -q '^\.TH PELLATOR 1' "$work/gui.1" || fail "pellator.1 has no title"
grep -q '^\.TH PELLATOR\\-CLI 1' "$work/cli.1" || fail "pellator-cli.1 has no title"
grep -qF '\fBproductset\fR \fI[\-\-serial S' "$work/cli.1" || fail "pellator-cli.1 lacks the commands"
grep -qF '\fB\-\-selftest\-fail\fR \fIN\fR' "$work/sim.1" || fail "pellator-sim.1 lacks the options"
# The changelog names the version of this build.
gzip -dc "$prefix/share/doc/pellator/changelog.gz" | head -n 1 |
  grep -qxF "pellator ($(cat "$build/version/version.txt")) stable; urgency=medium" ||
  fail "changelog: $(gzip -dc "$prefix/share/doc/pellator/changelog.gz" | head -n 1)"

# Installed and run by a user who cannot write bin/: the configuration and the
# language come from the user's configuration folder, a user's own language
# file before the shipped one, the documents go to Documents/Pellator.
home="$work/home"
mkdir -p "$home/.config/pellator"
printf '\r\n******************Sysconfig***************************\r\nPel.sysconfig.configversion[=]V1.2[;]\r\nPel.sysconfig.Language[=]1[;]\r\nPel.sysconfig.COM[=]/dev/null[;]\r\nPel.sysconfig.Invaddr[=]1[;]\r\nPel.sysconfig.SCItime[=]495[;]\r\n' \
  >"$home/.config/pellator/Pel_config.ini"
sed 's/^Pel\.sSETTitle\.0\[=\].*/Pel.sSETTitle.0[=]Eigene Sprache[;]/' \
  "$prefix/share/pellator/Pel_Language_German.ini" >"$home/.config/pellator/Pel_Language_German.ini"
as_user=(env -u XDG_CONFIG_HOME -u XDG_DOCUMENTS_DIR HOME="$home")
if [ "$(id -u)" -eq 0 ]; then
  # root writes anywhere: run as nobody, who cannot write the prefix.
  chmod -R a+rX "$work"
  chown -R 65534:65534 "$home"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups "${as_user[@]}")
else
  chmod a-w "$prefix/bin"
fi
"${as_user[@]}" "$prefix/bin/pellator-cli" --version >"$work/version.out" || fail "--version"
grep -qxF "configuration: $home/.config/pellator" "$work/version.out" ||
  { cat "$work/version.out"; fail "configuration folder"; }
grep -qxF "documents: $home/Documents/Pellator" "$work/version.out" ||
  { cat "$work/version.out"; fail "documents folder"; }
grep -qxF "language files: $home/.config/pellator, $prefix/share/pellator, $prefix/bin" "$work/version.out" ||
  { cat "$work/version.out"; fail "language folders"; }
"${as_user[@]}" "$prefix/bin/pellator-cli" param --list >"$work/list.out" || fail "param --list"
head -n 1 "$work/list.out" | grep -qxF '01.Eigene Sprache' ||
  { head -n 3 "$work/list.out"; fail "not the user's own German file chosen by the user's configuration"; }
[ ! -e "$prefix/bin/Pel_config.ini" ] || fail "a configuration appeared beside the installed program"

# The completion, with the two helpers bash-completion would lend it.
(
  _init_completion() {
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD - 1]}"
  }
  _filedir() { :; }
  complete() { :; }
  # shellcheck disable=SC1091
  source "$prefix/share/bash-completion/completions/pellator-cli"
  ask() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    _pellator_cli
    echo "${COMPREPLY[*]}"
  }
  cli="$prefix/bin/pellator-cli"
  [ "$(ask "$cli" par)" = "param" ] || fail "command: $(ask "$cli" par)"
  [ "$(ask "$cli" --port /dev/x --js)" = "--json" ] || fail "global option: $(ask "$cli" --port /dev/x --js)"
  [ "$(ask "$cli" --port /dev/x info --f)" = "--follow" ] || fail "info option"
  ids="$(ask "$cli" param "")"
  case " $ids " in *" 05 "*" 37 "*) ;; *) fail "param IDs: $ids" ;; esac
  gids="$(ask "$cli" gridcmd "")"
  # The list skips one command, so its numbers go 13, 15.
  case " $gids " in *" 14 "*) fail "gridcmd offers a number the list lacks: $gids" ;; *" 13 15 "*) ;; *) fail "gridcmd IDs: $gids" ;; esac
  [ "$(ask "$cli" param 05 "")" = "pc" ] || fail "param value"
  [ -z "$(ask "$cli" param 05 pc "")" ] || fail "param takes no third argument"
  # Every command, and the command found behind global options with values.
  while IFS='|' read -r -a line; do
    before=(${line[0]})
    [ "$(ask "$cli" "${before[@]}" "${line[1]}")" = "${line[2]}" ] ||
      fail "completing '${line[0]} ${line[1]}': '$(ask "$cli" "${before[@]}" "${line[1]}")', not '${line[2]}'"
  done <<'CASES'
|sn|snapshot
--trace out.txt --stats|re|readcmd record
--port /dev/x|d|diff
--timeout 5|p|param productset ports
|--st|--stats
|--tr|--trace
snapshot|--|--out
record|--m|--mode
gridcmd 07|--re|--read --recall
autotest|--|--pdf
CASES
)
echo "install layout OK"
