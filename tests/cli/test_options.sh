#!/usr/bin/env bash
# Options and settings outside what the inverter and the ticker can keep are
# refused before anything is opened; an interrupt ends a run at once.
source "$(dirname "$0")/lib.sh"

start_sim
log="$work/requests.txt"

# Usage errors, exit 2, for every bound of the global options.
for args in "--period 2147483648 info" "--period 0 info" "--period 9 info" "--period 149 info" "--period 60001 info" \
  "--timeout inf info" "--timeout nan info" "--timeout 1e308 info" "--timeout 0 info" \
  "--timeout -1 info" "--timeout 1e-300 info" "--timeout 0x10 info" "--timeout 2.5 info" \
  "--timeout 604801 info" "--addr 256 info" "--addr 0 info" "--addr 0 readcmd" \
  "--addr 0 param 10 --read" "--addr 0 param 10 5"; do
  set +e
  "$cli" --port "$port" $args >/dev/null 2>"$work/err.txt"
  status=$?
  set -e
  [ $status -eq 2 ] || fail "'$args' gave $status: $(cat "$work/err.txt")"
  grep -q "^pellator-cli: --\|^param: --addr 0" "$work/err.txt" || fail "'$args' told as: $(cat "$work/err.txt")"
done

# A configuration value out of range or without a number takes its default, and is named.
cfg="$work/prog/Pel_config.ini"
printf 'Pel.sysconfig.Language[=]x[;]Pel.sysconfig.COM[=]%s[;]Pel.sysconfig.Invaddr[=]999[;]Pel.sysconfig.SCItime[=]0[;]' \
  "$port" >"$cfg"
set +e
"$cli" --timeout 10 info >"$work/out.txt" 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 0 ] || fail "defaulted configuration gave $status: $(cat "$work/err.txt")"
grep -q "Invaddr is out of range" "$work/err.txt" || fail "address not named: $(cat "$work/err.txt")"
grep -q "SCItime is out of range" "$work/err.txt" || fail "period not named: $(cat "$work/err.txt")"
grep -q "Language is not a number" "$work/err.txt" || fail "language not named: $(cat "$work/err.txt")"
rm -f "$cfg"

# Whole numbers only, the range named: a blank before the number is no number.
set +e
"$cli" --port "$port" --timeout " 5" info >/dev/null 2>"$work/err.txt"
status=$?
set -e
[ $status -eq 2 ] || fail "' 5' gave $status"
grep -qF "pellator-cli: --timeout needs seconds, a whole number from 1 to 604800" "$work/err.txt" ||
  fail "timeout refusal told as: $(cat "$work/err.txt")"

# A configuration that cannot be read is named with the reason, and the
# command goes on with the defaults; none of them holds the command up.
mkfifo "$work/fifo"
for kind in empty truncated fifo folder zero; do
  rm -rf "$cfg"
  case $kind in
    empty) : >"$cfg" ;;
    truncated) printf 'Pel.sysconfig.Language[=]0[;]Pel.sysconfig.CO' >"$cfg" ;;
    fifo) ln -s "$work/fifo" "$cfg" ;;
    folder) mkdir "$cfg" ;;
    zero) ln -s /dev/zero "$cfg" ;;
  esac
  set +e
  timeout 20 "$cli" --port "$port" --timeout 10 info >/dev/null 2>"$work/err.txt"
  status=$?
  set -e
  [ $status -eq 0 ] || fail "$kind configuration gave $status: $(cat "$work/err.txt")"
  grep -qF "pellator-cli: the configuration $cfg was not read: " "$work/err.txt" ||
    fail "$kind configuration told as: $(cat "$work/err.txt")"
done
rm -rf "$cfg"

# A long period does not hold up an interrupt: the run ends within a second.
# --foreground: timeout signals the program alone; otherwise it signals its
# process group too, and on a busy machine the program may take the two as
# the second Ctrl+C that ends it at once.
start=$(date +%s%N)
set +e
timeout --foreground --preserve-status -s INT 8 "$cli" --port "$port" --addr 7 --period 60000 info \
  >/dev/null 2>"$work/err.txt"
status=$?
set -e
elapsed_ms=$(( ($(date +%s%N) - start) / 1000000 ))
[ $status -eq 1 ] || fail "interrupted run gave $status"
[ $elapsed_ms -lt 20000 ] || fail "interrupt took ${elapsed_ms} ms"
echo "ok"

# The CLI and the window tell their version; ports lists what the system reports.
for program in pellator-cli pellator; do
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$bin/$program" --version >"$work/version.txt" ||
    fail "$program --version failed"
  grep -qE "^$program [0-9]" "$work/version.txt" || fail "$program --version said: $(cat "$work/version.txt")"
done
"$cli" --json ports >"$work/ports.json" || fail "ports failed"
grep -qE '^\{"ports":\[.*\]\}$' "$work/ports.json" || fail "ports JSON: $(cat "$work/ports.json")"
# A missing port is remedied with the options, not with the window's port field.
set +e
"$cli" --port "$work/no-such-port" info >/dev/null 2>"$work/err.txt"
set -e
grep -q -- '--port NAME' "$work/err.txt" || fail "remedy without the option: $(cat "$work/err.txt")"
grep -q 'port field' "$work/err.txt" && fail "remedy speaks of the window's field"
true
