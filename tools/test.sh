#!/usr/bin/env bash
# Builds Pelorin and runs all its tests.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELORIN_BUILD:-$top/build}
cmake -S "$top" -B "$build" ${PELORIN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
