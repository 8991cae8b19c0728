#!/usr/bin/env bash
# One set-up path for everything: Debian packages, the interpreter library
# (built from Debian's Ghostscript source with our devices, cached outside
# the work tree), then the project itself in ./build (VARNIX_BUILD_DIR names
# another folder; arguments are passed on to CMake).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
build="${VARNIX_BUILD_DIR:-$top/build}"

"$top/scripts/install-packages.sh"

cmake_args=(-G Ninja -S "$top" -B "$build")
if [ -x "$top/rasteriser/build-interpreter.sh" ]; then
  prefix="$("$top/rasteriser/build-interpreter.sh" | tail -n 1)"
  cmake_args+=("-DORVOGS_PREFIX=$prefix")
fi

cmake "${cmake_args[@]}" "$@"
cmake --build "$build" -j "$(nproc)"
