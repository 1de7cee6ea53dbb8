# Each program's --help, --version, man page and (for pellator-cli) bash
# completion against the program's own lists: every option its sources parse
# is in --help, and every option and command of --help is in the man page and
# the completion, so none of them can fall behind the program.
#   test_program_help.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$1"
source="$2"
bin="$build/bin"
pages="$build/packaging"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
export QT_QPA_PLATFORM=offscreen
version="$(cat "$build/version/version.txt")"

# The sources whose option literals each program must list in its --help.
declare -A sources=(
  [pellator]="$source/gui/main.cpp"
  [pellator-cli]="$source/cli/*.cpp"
  [pellator-sim]="$source/sim/SimOptions.cpp"
)

for program in pellator pellator-cli pellator-sim; do
  "$bin/$program" --help >"$work/help" 2>"$work/err" || fail "$program --help exits $?"
  [ -s "$work/help" ] || fail "$program --help prints nothing on standard output"
  grep -q "usage" "$work/help" || grep -q "Usage" "$work/help" || fail "$program --help has no usage line"
  wide="$(awk 'length > 80' "$work/help")"
  [ -z "$wide" ] || fail "$program --help is wider than 80 columns: $wide"
  [ "$("$bin/$program" --version | head -n 1)" = "$program $version" ] ||
    fail "$program --version: $("$bin/$program" --version | head -n 1), the build is $version"

  # An unknown option: refused with the usage, exit 2, nothing run.
  set +e
  "$bin/$program" --no-such-option >"$work/out" 2>"$work/err"
  rc=$?
  set -e
  [ "$rc" -eq 2 ] || fail "$program --no-such-option exits $rc"
  grep -qi "usage" "$work/err" || fail "$program --no-such-option gives no usage: $(cat "$work/err")"
  grep -q -- "--no-such-option" "$work/err" || fail "$program does not name the unknown option"

  # shellcheck disable=SC2086
  for option in $(grep -oh '"--[a-z][a-z0-9-]*' ${sources[$program]} | tr -d '"' | sort -u); do
    grep -q -- "$option\b" "$work/help" || fail "$program parses $option, which its --help does not list"
  done

  # The man page: its sections, every option and command, 80 columns.
  page="$pages/$program.1.gz"
  [ -s "$page" ] || fail "no man page $page"
  MANWIDTH=80 man -l "$page" 2>"$work/man.err" | col -b >"$work/man"
  [ ! -s "$work/man.err" ] || fail "man $program: $(cat "$work/man.err")"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS COMMANDS ENVIRONMENT FILES "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" "$work/man" || fail "man $program has no $section section"
  done
  wide="$(awk 'length > 80' "$work/man")"
  [ -z "$wide" ] || fail "man $program is wider than 80 columns: $wide"
  grep -q "$version" "$work/man" || fail "man $program does not name version $version"
  python3 "$source/packaging/ProgramHelp.py" list "$bin/$program" >"$work/list"
  [ -s "$work/list" ] || fail "no options read from $program --help"
  while read -r kind name; do
    grep -q -- "$name" "$work/man" || fail "man $program lacks the $kind $name"
  done <"$work/list"
done

# The environment pellator-cli reads is told in its --help.
for variable in PELLATOR_UNLOCK_CODE PELLATOR_LINK_CODE; do
  grep -q "$variable" "$source/cli/"*.cpp || fail "pellator-cli no longer reads $variable"
  "$bin/pellator-cli" --help | grep -q "$variable" || fail "pellator-cli --help does not tell $variable"
done

# The completion knows every command and option (test_install.sh completes
# with it).
completion="$pages/pellator-cli.bash-completion"
python3 "$source/packaging/ProgramHelp.py" list "$bin/pellator-cli" | while read -r kind name; do
  [ "$kind" = environment ] && continue
  grep -q -- "$name" "$completion" || fail "the completion lacks the $kind $name"
done
echo "program help OK"
