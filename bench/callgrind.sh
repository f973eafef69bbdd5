#!/bin/sh
# Counts the instructions of a batch run (pelorin -M -N) per file record with
# callgrind, on a mid-size synthetic BBS (100 k records: 20 areas of 5000
# files): in all threads, and in the list run's own. Needs valgrind.
#   bench/callgrind.sh
# BENCH_DIR (default /tmp/pelorin-bench) holds the data; BUILD the build tree.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
DIR=${BENCH_DIR:-/tmp/pelorin-bench}
RECORDS=100000

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j4 --target pelorin benchdata >/dev/null
BIN=$(pwd)/$BUILD
ROOT=$DIR/mid
if [ ! -f "$ROOT/PELORIN.CFG" ]; then
  rm -rf "$ROOT"
  "$BIN/benchdata" "$ROOT" 20 5000
  sleep 4 # past the settling time, so that the Recent list formed alongside is kept
fi
OUT=$(mktemp -d)
(cd "$ROOT" && valgrind --tool=callgrind --separate-threads=yes \
  --callgrind-out-file="$OUT/cg.out" "$BIN/pelorin" -M -N </dev/null >/dev/null 2>&1)
python3 - "$OUT" "$RECORDS" <<'PY'
import glob, re, sys
totals = []
for name in sorted(glob.glob(sys.argv[1] + "/cg.out*")):
    for line in open(name):
        m = re.match(r"(summary|totals): (\d+)", line)
        if m:
            totals.append((name, int(m.group(2))))
            break
records = int(sys.argv[2])
main = [t for n, t in totals if n.endswith("cg.out") or n.endswith("-01")]
print(f"instructions per record: {sum(t for _, t in totals) / records:.0f} in all threads, "
      f"{main[0] / records:.0f} in the list run's own")
PY
rm -rf "$OUT"
