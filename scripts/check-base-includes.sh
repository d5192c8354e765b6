#!/usr/bin/env bash
# The ground (src/base) stands on nothing of the project: its files may include only their own headers
# ("base/..."), the standard library and the system's C headers, pugixml and tl::expected. Prints every
# other include and exits with 1 when there is one.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -HnE '^[[:space:]]*#[[:space:]]*include' src/base/*.h src/base/*.cpp |
      grep -vE '#[[:space:]]*include[[:space:]]+("base/[A-Za-z0-9_]+\.h"|<[a-z_0-9]+(\.h)?>|<sys/[a-z_0-9]+\.h>|<pugixml\.hpp>|<tl/expected\.hpp>)' || true)
if [ -n "$bad" ]; then
  echo "src/base may include only its own headers, the standard library, pugixml and tl/expected.hpp:" >&2
  echo "$bad" >&2
  exit 1
fi
echo "src/base includes only the ground, the standard library, pugixml and tl/expected.hpp"
