#!/usr/bin/env bash
# Builds Pelorin and runs all its tests. The tests that drive a real terminal
# run after the others, one at a time, so that load does not skew their timing.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELORIN_BUILD:-$top/build}
cmake -S "$top" -B "$build" ${PELORIN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -E '^TerminalTest\.'
ctest --test-dir "$build" --output-on-failure -R '^TerminalTest\.'
