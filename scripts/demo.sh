#!/usr/bin/env bash
# Installs the packages, builds Pellator and starts it joined to the inverter
# simulator. The demo runs in a program directory of its own (build/demo), so
# your own configuration file is never touched. Without a display it shows the
# live values in the terminal instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh build

demo="$PWD/build/demo"
mkdir -p "$demo"
cp -f build/bin/pellator build/bin/pellator-cli build/bin/Pel_Language_*.ini "$demo/"

sim_out="$(mktemp)"
build/bin/pellator-sim --baud 9600 --link "$demo/ttyPellatorSim" >"$sim_out" 2>&1 &
sim_pid=$!
trap 'kill $sim_pid 2>/dev/null || true; rm -f "$sim_out"' EXIT
for _ in $(seq 50); do [ -s "$sim_out" ] && break; sleep 0.1; done
port="$(head -n 1 "$sim_out")"
echo "Inverter simulator on $port (also $demo/ttyPellatorSim)."

# Point the demo's configuration at the simulator; keep the other settings.
cfg="$demo/Pel_config.ini"
if [ -f "$cfg" ]; then
  sed -i "s#^Pel.sysconfig.COM\[=\].*\[;\]#Pel.sysconfig.COM[=]$demo/ttyPellatorSim[;]#" "$cfg"
else
  printf '\r\n******************Sysconfig***************************\r\nPel.sysconfig.configversion[=]V1.2[;]\r\nPel.sysconfig.Language[=]0[;]\r\nPel.sysconfig.COM[=]%s[;]\r\nPel.sysconfig.Invaddr[=]1[;]\r\nPel.sysconfig.SCItime[=]495[;]\r\nPel.sysconfig.FWfilepath[=][;]\r\n' "$demo/ttyPellatorSim" >"$cfg"
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting Pellator: press Start on the Device Info page."
  "$demo/pellator"
else
  echo "Pellator needs a graphical display (none found: DISPLAY and WAYLAND_DISPLAY are unset)."
  echo "Showing the inverter's live values in the terminal instead (pellator-cli info --follow)."
  timeout 12 "$demo/pellator-cli" info --follow || true
fi
