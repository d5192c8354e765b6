#!/usr/bin/env bash
# Times `kp40318 import-ede` of a generated EDE file of 100,000 objects (--read-only, into an empty
# configuration) beside a program that only reads the file and splits it into lines, both as whole processes,
# side by side with hyperfine on a release build; prints both medians and their ratio.
#   bench/import-ede.sh [--runs N]
set -euo pipefail
cd "$(dirname "$0")/.."
runs=30
if [ "${1:-}" = "--runs" ] && [ -n "${2:-}" ]; then runs=$2; fi

if ! command -v hyperfine > /dev/null; then
  echo "hyperfine is needed: install it with 'sudo apt-get install hyperfine' and run this script again." >&2
  exit 2
fi

build=build/release
cmake --preset release > /dev/null
cmake --build "$build" --target kp40318 bench_ede_split_lines bench_ede_write_file > /dev/null

work=$(mktemp -d -p /dev/shm 2> /dev/null || mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/project"
printf '<Par_Gen><BACnet_Master_Type>0</BACnet_Master_Type></Par_Gen>' > "$work/project/ParGen.xml"
"$build/bin/bench_ede_write_file" "$work/plant.csv" 100000

# Each import starts from the empty configuration, so every run places its 512 rows and writes the file.
hyperfine --shell=none --warmup 3 --runs "$runs" --export-json "$work/times.json" \
  --prepare "true" --prepare "rm -f $work/project/BACnet_Master_Access.xml" \
  -n split "$build/bin/bench_ede_split_lines $work/plant.csv" \
  -n import "$build/bin/kp40318 import-ede $work/project $work/plant.csv --address 10.0.0.1 --read-only"

python3 - "$work/times.json" << 'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
split, imported = results["split"], results["import"]
print(f"median read and split lines: {split * 1e3:.2f} ms")
print(f"median import-ede:           {imported * 1e3:.2f} ms")
print(f"ratio:                       {imported / split:.2f}")
PY
