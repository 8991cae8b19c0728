#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine and runs the whole test suite.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNIX_BUILD_DIR:-$top/build}"

"$top/scripts/bootstrap.sh"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 900 "$@"
