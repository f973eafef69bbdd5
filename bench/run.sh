#!/bin/sh
# Measures a batch run (pelorin -M -N) on large synthetic BBSes against the raw
# input/output floor of the same data (bench/rawfloor), the two run in turns
# (bench/pair.py: a disk whose speed drifts over the minutes weighs on both
# alike), warm and (when the page cache may be dropped) cold, and the peak
# resident memory of each. Needs python3 and /usr/bin/time (Debian packages
# python3 and time).
#   bench/run.sh
# The BBSes (built once, then kept in BENCH_DIR, default /tmp/pelorin-bench):
#   large    1 M records: 200 areas of 5000 files
#   home     300 k records: 60 areas of 5000 files, one of them downloading
#            from the BBS home, where the lists and their archives go
#   bigdirs  1 M records: 20 areas of 50 000 files, each area with a download
#            directory of its own holding all its 50 000 files
#   small    100 k records: 200 areas of 500 files (memory only)
# BUILD names the build tree; RUNS and COLD_RUNS the number of timed runs.
# (bench/callgrind.sh counts the instructions per record.)
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
DIR=${BENCH_DIR:-/tmp/pelorin-bench}
RUNS=${RUNS:-10}
COLD_RUNS=${COLD_RUNS:-5}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j4 --target pelorin rawfloor benchdata >/dev/null
BIN=$(pwd)/$BUILD

make_bbs() { # name areas files [benchdata options]
  root=$DIR/$1
  shift
  if [ ! -f "$root/PELORIN.CFG" ]; then
    rm -rf "$root"
    echo "building $root: $1 areas of $2 files"
    "$BIN/benchdata" "$root" "$@"
  fi
}
make_bbs large 200 5000
make_bbs home 60 5000 home=30
make_bbs bigdirs 20 50000 present=1 own-dirs
make_bbs small 200 500

COLD=yes
if ! (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
  COLD=no
  echo "note: the page cache cannot be dropped here (not root?); cold runs skipped"
fi

peak() { # root: the median peak of nine runs, in KiB
  for _ in 1 2 3 4 5 6 7 8 9; do
    (cd "$1" && /usr/bin/time -f %M "$BIN/pelorin" -M -N </dev/null 2>&1 >/dev/null) | tail -1
  done | sort -n | sed -n 5p
}

RESULTS=$DIR/results.txt
: >"$RESULTS"
for name in large home bigdirs; do
  root=$DIR/$name
  (cd "$root" && "$BIN/pelorin" -M -N </dev/null)
  master=$(stat -c %s "$root/Pelorin.Lst")
  recent=$(stat -c %s "$root/Pelorin.New")
  echo "== $name: lists of $master + $recent bytes"
  pelorin="cd '$root' && '$BIN/pelorin' -M -N </dev/null"
  floor="'$BIN/rawfloor' '$root' $master $recent"
  {
    echo "$name"
    python3 bench/pair.py --warmup 2 --runs "$RUNS" warm pelorin "$pelorin" floor "$floor"
  } | tee -a "$RESULTS"
  if [ "$COLD" = yes ]; then
    python3 bench/pair.py --runs "$COLD_RUNS" --prepare 'sync; echo 3 >/proc/sys/vm/drop_caches' \
      cold pelorin "$pelorin" floor "$floor" | tee -a "$RESULTS"
  fi
  kib=$(peak "$root")
  if [ "$name" = large ]; then LARGE=$kib; fi
  echo "  peak memory $kib KiB" | tee -a "$RESULTS"
done
SMALL=$(peak "$DIR/small")
echo "small (100 k records): peak memory $SMALL KiB; large has" \
  "$(( (LARGE - SMALL) * 100 / SMALL )) % more" | tee -a "$RESULTS"
echo "goal: warm ratio <= 1.0 (aim 0.8), cold <= 0.7; large within 10 % of small"
