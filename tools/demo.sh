#!/usr/bin/env bash
# Installs what the build needs (tools/packages.sh), builds Pelorin in
# build-demo/ (without the tests), makes a demo BBS in ./demo, anew each time,
# and runs Pelorin there. Arguments go to pelorin: `bash tools/demo.sh -M -N`
# makes both lists.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/tools/packages.sh"
need_packages g++ cmake make libncurses-dev uuid-dev zip
build=$top/build-demo
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target pelorin makedemo >/dev/null
rm -rf "$top/demo"
"$build/makedemo" "$top/demo"
cd "$top/demo"
export PELORIN_DRIVE_C="$top/demo/drive_c"
set +e
"$build/pelorin" "$@"
status=$?
set -e
if [ $# -gt 0 ]; then
  echo "pelorin ended with status $status; lists in $top/demo:"
  ls -l "$top/demo"
fi
exit $status
