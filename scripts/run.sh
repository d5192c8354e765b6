#!/usr/bin/env bash
# Builds the configurator and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Debug > /dev/null
cmake --build build --target kp40318-configurator kp40318
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Built build/bin/kp40318-configurator, but no display is available to show it (DISPLAY is not set)."
  echo "Run it from a desktop session, or use the command-line tool: build/bin/kp40318 --help"
  exit 0
fi
exec build/bin/kp40318-configurator
