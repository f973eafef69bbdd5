#!/usr/bin/env bash
# Installs what the build and the tests need (tools/packages.sh), builds
# Pelorin with its tests and runs them all. The tests that drive a real
# terminal run after the others, one at a time, so that load does not skew
# their timing. The tests are always configured in, whatever the build
# directory held before, and a run in which no test ran fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/packages.sh"
need_packages g++ cmake make libncurses-dev uuid-dev libgtest-dev tmux zip unzip
build=${PELORIN_BUILD:-$top/build}
# shellcheck disable=SC2086  # the arguments are words of their own
cmake -S "$top" -B "$build" ${PELORIN_CMAKE_ARGS:-} -DPELORIN_TESTS=ON >/dev/null
cmake --build "$build" -j"$(nproc)"
ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$(nproc)" -E '^TerminalTest\.'
ctest --test-dir "$build" --output-on-failure --no-tests=error -R '^TerminalTest\.'
