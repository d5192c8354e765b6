#!/usr/bin/env bash
# Times the configurator's start-up with every window of the family created (--family), launch to the main
# window shown, beside an empty Qt dialog of the same size with ten buttons: both as whole processes under
# Xvfb, side by side with hyperfine on a release build; prints both medians and their ratio.
# Both programs end as soon as their window has been painted the first time (the configurator through
# KP_QUIT_WHEN_SHOWN=1, which also keeps it from writing its settings).
#   bench/startup.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=100
if [ "${1:-}" = "--runs" ] && [ -n "${2:-}" ]; then runs=$2; fi

install() {  # install Debian packages, as root or through sudo
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y "$@" > /dev/null
  elif command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
    sudo apt-get install -y "$@" > /dev/null
  else
    echo "$* is needed: install it with 'sudo apt-get install $*' and run this script again." >&2
    exit 2
  fi
}
command -v hyperfine > /dev/null || install hyperfine
command -v xvfb-run > /dev/null || install xvfb

build=build/release
cmake --preset release > /dev/null
cmake --build "$build" --target kp40318-configurator bench_empty_dialog > /dev/null

# Both programs run from a fresh folder in memory (tmpfs) where there is one: the configurator keeps its
# folders and settings beside itself, and the build folder stays as it was.
work=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build/bin/kp40318-configurator" "$build/bin/bench_empty_dialog" "$work/"

unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export KP_QUIT_WHEN_SHOWN=1
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  hyperfine --shell=none --warmup 10 --runs "$runs" --export-json "$work/times.json" \
  -n empty "$work/bench_empty_dialog" \
  -n configurator "$work/kp40318-configurator --family"

python3 - "$work/times.json" << 'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
empty, configurator = results["empty"], results["configurator"]
print(f"median empty dialog:           {empty * 1e3:.1f} ms")
print(f"median configurator --family:  {configurator * 1e3:.1f} ms")
print(f"ratio:                         {configurator / empty:.2f}")
PY
