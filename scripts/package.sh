#!/usr/bin/env bash
# Builds the Debian package (release build with debug information) and prints its path:
#   bash scripts/package.sh            -> build/package/kp40318_<version>_<arch>.deb
# Install it with: sudo apt-get install ./build/package/kp40318_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh help2man dpkg-dev file >&2
cmake -S . -B build/package -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKP_BUILD_TESTS=OFF \
      -DKP_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build build/package >&2
(cd build/package && rm -f ./*.deb && cpack -G DEB > /dev/null)
ls build/package/*.deb
