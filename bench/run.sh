#!/bin/sh
# Measures a batch run (pelorin -M -N) on a large synthetic BBS against the raw
# input/output floor of the same data, and the peak memory against a BBS with
# ten times fewer files. Needs hyperfine and /usr/bin/time (package time).
#   bench/run.sh [areas] [files per area]      (default 200 5000)
# BENCH_DIR (default /tmp/pelorin-bench) holds the data; BUILD the build tree.
set -eu
cd "$(dirname "$0")/.."
AREAS=${1:-200}
FILES=${2:-5000}
BUILD=${BUILD:-build-bench}
DIR=${BENCH_DIR:-/tmp/pelorin-bench}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j4 --target pelorin rawfloor benchdata >/dev/null
BIN=$(pwd)/$BUILD

make_bbs() { # root areas files
  if [ ! -f "$1/PELORIN.CFG" ]; then
    rm -rf "$1"
    echo "building $1: $2 areas of $3 files"
    "$BIN/benchdata" "$1" "$2" "$3"
  fi
}
make_bbs "$DIR/large" "$AREAS" "$FILES"
make_bbs "$DIR/small" "$AREAS" $((FILES / 10))

run_lists() { (cd "$1" && "$BIN/pelorin" -M -N </dev/null); }
run_lists "$DIR/large"
MASTER=$(stat -c %s "$DIR/large/Pelorin.Lst")
RECENT=$(stat -c %s "$DIR/large/Pelorin.New")
echo "lists: $MASTER + $RECENT bytes"

hyperfine --warmup 3 --runs 20 --export-json "$DIR/times.json" \
  -n pelorin "cd '$DIR/large' && '$BIN/pelorin' -M -N </dev/null" \
  -n floor "'$BIN/rawfloor' '$DIR/large' $MASTER $RECENT"

python3 - "$DIR/times.json" <<'PY'
import json, sys
r = {x["command"]: x for x in json.load(open(sys.argv[1]))["results"]}
p, f = r["pelorin"]["mean"], r["floor"]["mean"]
print(f"pelorin {p:.3f} s, floor {f:.3f} s, ratio {p / f:.2f} (goal <= 1.5, aim 1.2)")
# The disk's flush times vary from run to run; the fastest runs show the
# program's own cost best.
pm, fm = r["pelorin"]["min"], r["floor"]["min"]
print(f"fastest runs: pelorin {pm:.3f} s, floor {fm:.3f} s, ratio {pm / fm:.2f}")
PY

peak() { # root: the median peak of five runs, in KiB
  for _ in 1 2 3 4 5; do
    (cd "$1" && /usr/bin/time -f %M "$BIN/pelorin" -M -N </dev/null 2>&1 >/dev/null) | tail -1
  done | sort -n | sed -n 3p
}
LARGE=$(peak "$DIR/large")
SMALL=$(peak "$DIR/small")
echo "peak memory: $LARGE KiB with $AREAS x $FILES files, $SMALL KiB with ten times fewer" \
  "($(( (LARGE - SMALL) * 100 / SMALL )) % more; goal <= 10 %)"
