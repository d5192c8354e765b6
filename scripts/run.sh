#!/usr/bin/env bash
# Builds the configurator (release build with debug information, into build/run/bin) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_BUILD_TESTS=OFF -DKP_BUILD_BENCHMARKS=OFF \
      > /dev/null
cmake --build build/run --target kp40318-configurator kp40318 Ethernet_Update
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Built build/run/bin/kp40318-configurator, but no display is available to show it (DISPLAY is not set)."
  echo "Run it from a desktop session, or use the command-line tool: build/run/bin/kp40318 --help"
  exit 0
fi
exec build/run/bin/kp40318-configurator "$@"
