#!/bin/sh
# Measures what --html and --json add to a batch run of the Master list: on a
# synthetic BBS of 1 M records (200 areas of 5000 files), `pelorin -M` and
# `pelorin -M --html=... --json=...` run in turns (bench/pair.py), once with
# every run replacing the files of the one before (as a nightly run does) and
# once writing them afresh; then the peak resident memory of both runs on that
# BBS and on one of 100 k records (200 areas of 500 files), which shows that
# the outputs are streamed. Needs /usr/bin/time and python3 (Debian packages
# time, python3).
#   bench/web.sh
# BUILD names the build tree, BENCH_DIR where the BBSes are kept (built once),
# RUNS the number of timed runs of each command.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench-web}
DIR=${BENCH_DIR:-/tmp/pelorin-bench}
RUNS=${RUNS:-10}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j4 --target pelorin benchdata >/dev/null
BIN=$(pwd)/$BUILD/pelorin

make_bbs() { # name areas files
  if [ ! -f "$DIR/$1/PELORIN.CFG" ]; then
    rm -rf "${DIR:?}/$1"
    echo "building $DIR/$1: $2 areas of $3 files"
    "$(pwd)/$BUILD/benchdata" "$DIR/$1" "$2" "$3"
  fi
}
make_bbs web-large 200 5000
make_bbs web-small 200 500

# The options, split into words where they are used.
WEB="--html=files.html --json=files.json"

peak() { # root options...: the median peak of five runs, in KiB
  root=$1
  shift
  for _ in 1 2 3 4 5; do
    (cd "$root" && /usr/bin/time -f %M "$BIN" -M "$@" </dev/null 2>&1 >/dev/null) | tail -1
  done | sort -n | sed -n 3p
}

root=$DIR/web-large
# shellcheck disable=SC2086
(cd "$root" && "$BIN" -M $WEB </dev/null)
echo "== $root: Master list $(stat -c %s "$root/Pelorin.Lst") bytes," \
  "page $(stat -c %s "$root/files.html"), document $(stat -c %s "$root/files.json")"
master="cd '$root' && '$BIN' -M </dev/null"
web="cd '$root' && '$BIN' -M $WEB </dev/null"
python3 bench/pair.py --warmup 2 --runs "$RUNS" replacing "with --html --json" "$web" "-M alone" "$master"
python3 bench/pair.py --warmup 2 --runs "$RUNS" \
  --prepare "rm -f '$root/Pelorin.Lst' '$root/files.html' '$root/files.json'" \
  fresh "with --html --json" "$web" "-M alone" "$master"
# shellcheck disable=SC2086
echo "  peak memory, 1 M records: -M $(peak "$root") KiB, with --html --json $(peak "$root" $WEB) KiB"
# shellcheck disable=SC2086
echo "  peak memory, 100 k records: -M $(peak "$DIR/web-small") KiB," \
  "with --html --json $(peak "$DIR/web-small" $WEB) KiB"
echo "goal: at most +15 % wall time (a ratio of 1.15); the same peak memory for 100 k and 1 M records"
