#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (in build-fuzz) and runs
# each for N seconds (default 12), starting from its seed corpus in
# fuzz/corpus/<target>/ copied to a scratch directory. The inputs kept in
# fuzz/regressions/<target>/ run once first. A finding (a crash, a sanitizer
# report, a broken check, a timeout or too much memory) fails the script; the
# scratch directory with the input and the log is kept then.
#
#   bash tools/fuzz.sh [SECONDS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-12}
build=${PELORIN_FUZZ_BUILD:-$top/build-fuzz}
targets=(records dosname keydecode setup batch)
options=(-rss_limit_mb=2048 -timeout=10)

cmake -S "$top" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DPELORIN_FUZZ=ON \
  -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target fuzz_targets

scratch=$(mktemp -d "${TMPDIR:-/tmp}/pelorin-fuzz-XXXXXX")
# The targets' own files go to a memory file system where there is one: the
# program syncs every list and configuration that it writes.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  files=$(mktemp -d /dev/shm/pelorin-fuzz-XXXXXX)
else
  files=$(mktemp -d "$scratch/files-XXXXXX")
fi
trap 'rm -rf "$files"' EXIT
failed=0
for t in "${targets[@]}"; do
  bin="$build/fuzz/fuzz_$t"
  log="$scratch/$t.log"
  regressions=("$top/fuzz/regressions/$t"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! TMPDIR="$files" "$bin" "${options[@]}" "${regressions[@]}" >"$log" 2>&1; then
      echo "fuzz: $t fails on a kept regression input (log: $log)" >&2
      tail -n 30 "$log" >&2
      failed=1
      continue
    fi
  fi
  mkdir -p "$scratch/$t"
  cp "$top/fuzz/corpus/$t"/* "$scratch/$t/"
  if TMPDIR="$files" "$bin" "${options[@]}" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="$scratch/$t-" "$scratch/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $t: ${runs:-?} runs in ${seconds} s, no finding"
  else
    echo "fuzz: $t found something (input and log in $scratch)" >&2
    tail -n 40 "$log" >&2
    failed=1
  fi
done
if [ "$failed" = 0 ]; then
  rm -rf "$scratch"
else
  exit 1
fi
