#!/bin/sh
# Measures a batch run (pelorin -M -N) at every size a sysop may have, on one
# core, two cores and all cores (taskset), against the floor of the same data
# (bench/rawfloor in its replace mode: it reads every .dir byte, reads each
# download directory once and puts both lists in place as the program must,
# through a temporary file, fsync, rename and a directory fsync). The two run
# in turns (bench/pair.py); each cell of the table is the ratio of their
# median wall times and of their median CPU times (user + system), both less
# the medians of a command that starts the same way (a shell, cd, taskset)
# and does nothing, a few milliseconds that neither program spends. Needs
# python3 and taskset (Debian packages python3 and util-linux).
#   bench/matrix.sh
# The BBSes (built once, then kept in BENCH_DIR, default /tmp/pelorin-bench):
#   2k     20 areas of 100 files       200k   200 areas of 1000 files
#   20k    50 areas of 400 files       1M     200 areas of 5000 files (the
#                                             "large" BBS of bench/run.sh)
# SIZES chooses the rows (default "2k 20k 200k 1M"), CORES the columns
# (default "1 2 all"), CORES_1M the columns measured for 1M (default "1";
# "1 2 all" for every one), RUNS the number of timed pairs of a cell (15),
# BUILD the build tree. The table goes to BENCH_DIR/matrix.txt too.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
DIR=${BENCH_DIR:-/tmp/pelorin-bench}
RUNS=${RUNS:-15}
SIZES=${SIZES:-2k 20k 200k 1M}
CORES=${CORES:-1 2 all}
CORES_1M=${CORES_1M:-1}

shape() { # size: its name in BENCH_DIR, areas and files per area
  case $1 in
    2k) echo matrix-2k 20 100 ;;
    20k) echo matrix-20k 50 400 ;;
    200k) echo matrix-200k 200 1000 ;;
    1M) echo large 200 5000 ;;
    *) return 1 ;;
  esac
}
ALLOWED=$(python3 -c 'import os; print(*sorted(os.sched_getaffinity(0)))')
NCPU=$(echo "$ALLOWED" | wc -w)
for size in $SIZES; do
  shape "$size" >/dev/null || { echo "matrix.sh: no size $size (2k 20k 200k 1M)" >&2; exit 2; }
done
for cores in $CORES $CORES_1M; do
  case $cores in
    all) ;;
    *[!0-9]* | '' | 0) echo "matrix.sh: cores are a number or all, not $cores" >&2; exit 2 ;;
    *) if [ "$cores" -gt "$NCPU" ]; then
         echo "matrix.sh: $cores cores asked for, $NCPU allowed" >&2; exit 2
       fi ;;
  esac
done

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j4 --target pelorin rawfloor benchdata >/dev/null
BIN=$(pwd)/$BUILD

cpus() { # cores: the first that many of the allowed cores (or all), as taskset's list
  n=$1
  if [ "$n" = all ]; then n=$NCPU; fi
  echo "$ALLOWED" | tr ' ' '\n' | head -n "$n" | paste -sd, -
}

heading() { # cores: the heading of its column
  case $1 in
    1) echo "1 core" ;;
    all) echo "all $NCPU cores" ;;
    *) echo "$1 cores" ;;
  esac
}

measured() { # size cores: whether the cell is measured
  if [ "$1" != 1M ]; then return 0; fi
  for c in $CORES_1M; do
    if [ "$c" = "$2" ]; then return 0; fi
  done
  return 1
}

mkdir -p "$DIR"
RECORD=$DIR/matrix.pairs
: >"$RECORD"
for size in $SIZES; do
  # shellcheck disable=SC2046 # split into its three words
  set -- $(shape "$size")
  root=$DIR/$1
  if [ ! -f "$root/PELORIN.CFG" ]; then
    rm -rf "$root"
    echo "building $root: $2 areas of $3 files"
    "$BIN/benchdata" "$root" "$2" "$3"
    sleep 4 # past the settling time of a directory just changed
  fi
  (cd "$root" && "$BIN/pelorin" -M -N </dev/null >/dev/null)
  master=$(stat -c %s "$root/Pelorin.Lst")
  recent=$(stat -c %s "$root/Pelorin.New")
  echo "== $size: lists of $master + $recent bytes"
  for cores in $CORES; do
    measured "$size" "$cores" || continue
    list=$(cpus "$cores")
    start="cd '$root' && exec taskset -c $list"
    python3 bench/pair.py --warmup 1 --runs "$RUNS" --record "$RECORD" \
      --baseline "$start /bin/true </dev/null" "$size/$cores" \
      pelorin "$start '$BIN/pelorin' -M -N </dev/null" \
      floor "$start '$BIN/rawfloor' '$root' $master $recent replace </dev/null"
  done
done

{
  echo
  echo "pelorin -M -N against the floor, wall / CPU (user + system), medians of $RUNS pairs:"
  echo
  line="| records |"
  rule="|---|"
  for cores in $CORES; do
    line="$line $(heading "$cores") wall / CPU |"
    rule="$rule---|"
  done
  echo "$line"
  echo "$rule"
  for size in $SIZES; do
    line="| $(echo "$size" | sed 's/[kM]$/ &/') |"
    for cores in $CORES; do
      cell=$(awk -v label="$size/$cores" '$1 == label { print $2 " / " $3 }' "$RECORD")
      line="$line $cell |"
    done
    echo "$line"
  done
  echo
  echo "goal: every cell wall <= 1.2 and CPU <= 1.5"
} | tee "$DIR/matrix.txt"
