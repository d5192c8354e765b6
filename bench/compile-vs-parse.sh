#!/usr/bin/env bash
# Times `kp40318 compile` of the largest configuration (512 KNX, 512 BACnet read and 512 write rows) beside a
# program that only parses the same three files with pugixml, both as whole processes, side by side with
# hyperfine on a release build; prints both medians and their ratio.
#   bench/compile-vs-parse.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=200
if [ "${1:-}" = "--runs" ] && [ -n "${2:-}" ]; then runs=$2; fi

if ! command -v hyperfine > /dev/null; then
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y hyperfine > /dev/null
  elif command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
    sudo apt-get install -y hyperfine > /dev/null
  else
    echo "hyperfine is needed: install it with 'sudo apt-get install hyperfine' and run this script again." >&2
    exit 2
  fi
fi

build=build/release
cmake --preset release > /dev/null
cmake --build "$build" --target kp40318 bench_parse_only bench_maximal_project > /dev/null

# In memory (tmpfs) where there is one: replacing the bank files on a disk mounted with `discard` waits for
# the freed blocks of the old files, which would measure the disk rather than the programs.
work=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/bench_maximal_project" "$work/project"
"$build/bin/kp40318" compile "$work/project" > /dev/null

hyperfine --shell=none --warmup 20 --runs "$runs" --export-json "$work/times.json" \
  -n parse "$build/bin/bench_parse_only $work/project" \
  -n compile "$build/bin/kp40318 compile $work/project"

python3 - "$work/times.json" << 'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
parse, compile_ = results["parse"], results["compile"]
print(f"median parse only: {parse * 1e3:.2f} ms")
print(f"median compile:    {compile_ * 1e3:.2f} ms")
print(f"ratio:             {compile_ / parse:.2f}")
PY
