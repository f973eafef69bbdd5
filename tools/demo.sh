#!/usr/bin/env bash
# Builds Pelorin, makes a demo BBS in ./demo and runs Pelorin there.
# Arguments go to pelorin: `bash tools/demo.sh -M -N` makes both lists.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$top/build" -j"$(nproc)" --target pelorin makedemo >/dev/null
rm -rf "$top/demo"
"$top/build/makedemo" "$top/demo"
cd "$top/demo"
export PELORIN_DRIVE_C="$top/demo/drive_c"
set +e
"$top/build/pelorin" "$@"
status=$?
set -e
if [ $# -gt 0 ]; then
  echo "pelorin ended with status $status; lists in $top/demo:"
  ls -l "$top/demo"
fi
exit $status
