#!/bin/sh
# Measures what --html and --json add to a batch run of the Master list: on a
# synthetic BBS of 1 M records (200 areas of 5000 files), `pelorin -M` and
# `pelorin -M --html=... --json=...` run in turns (bench/pair.py), once with
# every run replacing the files of the one before (as a nightly run does) and
# once writing them afresh; then the peak resident memory of both runs on that
# BBS and on one of 100 k records (200 areas of 500 files), which shows that
# the outputs are streamed. Then the cost of the outputs against the goal:
# the extra wall time of `-M --html --json` over `-M`, and of
# `-N --recent-html --recent-json` over `-N`, on one core (taskset -c 0) and
# on all cores, each set against the durable write of the same bytes
# (bench/webfloor: write, fsync, rename, the directory's fsync), all in
# paired runs; and the user instructions per record of forming both outputs
# (callgrind: the run with them less the run without), on the BBS of 100 k
# records. Needs /usr/bin/time, python3 and valgrind (Debian packages time,
# python3, valgrind).
#   bench/web.sh
# BUILD names the build tree, BENCH_DIR where the BBSes are kept (built once),
# RUNS the number of timed runs of each command.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench-web}
DIR=${BENCH_DIR:-/tmp/pelorin-bench}
RUNS=${RUNS:-10}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j4 --target pelorin benchdata webfloor >/dev/null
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
echo "goal: the same peak memory for 100 k and 1 M records (the cost of the outputs is set against the durable write of their bytes below)"

# ---- the cost of the outputs against the durable write of their bytes --------
FLOOR=$(pwd)/$BUILD/webfloor
RECENT="--recent-html=new.html --recent-json=new.json"
# shellcheck disable=SC2086
(cd "$root" && "$BIN" -N $RECENT </dev/null)
echo "== $root: Recent list $(grep -c '"name"' "$root/new.json") lines of files and areas," \
  "page $(stat -c %s "$root/new.html") bytes, document $(stat -c %s "$root/new.json")"

median() { # the median wall time of pair.py's line for the command named $2
  sed -n "s/.* $2 \([0-9.]*\) s (.*/\1/p" "$1" | head -1
}

cost() { # label cpus list-option web-options files...
  label=$1 cpus=$2 list=$3 options=$4
  shift 4
  pin=""
  [ "$cpus" = "one core" ] && pin="taskset -c 0"
  out=$(mktemp)
  python3 bench/pair.py --warmup 2 --runs "$RUNS" "$label" "with" \
    "cd '$root' && $pin '$BIN' $list $options </dev/null" "alone" \
    "cd '$root' && $pin '$BIN' $list </dev/null" | tee "$out"
  python3 bench/pair.py --warmup 2 --runs "$RUNS" "floor" "write" \
    "$pin '$FLOOR' write '$root' $*" "read" "$pin '$FLOOR' read '$root' $*" | tee -a "$out"
  python3 - "$label" "$cpus" "$(median "$out" with)" "$(median "$out" alone)" \
    "$(median "$out" write)" "$(median "$out" read)" <<'PY'
import sys
label, cpus, web, alone, write, read = sys.argv[1], sys.argv[2], *map(float, sys.argv[3:])
extra, floor = web - alone, write - read
print(f"  {label} on {cpus}: extra {extra:.3f} s, durable write {floor:.3f} s, "
      f"ratio {extra / max(floor, 1e-6):.2f} (goal <= 1.10)")
PY
  rm -f "$out"
}

for cpus in "one core" "all cores"; do
  # shellcheck disable=SC2086
  cost Master "$cpus" -M "$WEB" files.html files.json
  # shellcheck disable=SC2086
  cost Recent "$cpus" -N "$RECENT" new.html new.json
done

# ---- instructions of forming, per record --------------------------------------
small=$DIR/web-small
CG=$(mktemp -d)
instructions() { # name options...: the run's instructions in all its threads
  name=$1
  shift
  (cd "$small" && valgrind --tool=callgrind --callgrind-out-file="$CG/$name" "$BIN" "$@" \
    </dev/null >/dev/null 2>&1)
  sed -n 's/^summary: //p; s/^totals: //p' "$CG/$name" | head -1
}
# shellcheck disable=SC2086
(cd "$small" && "$BIN" -N $RECENT </dev/null)
records=$(($(grep -c '"name"' "$small/files.json") - $(grep -c '{"index"' "$small/files.json")))
recent=$(($(grep -c '"name"' "$small/new.json") - $(grep -c '{"index"' "$small/new.json")))
m=$(instructions m -M)
# shellcheck disable=SC2086
mw=$(instructions mw -M $WEB)
n=$(instructions n -N)
# shellcheck disable=SC2086
nw=$(instructions nw -N $RECENT)
echo "== $small: forming the page and the document, user instructions per file line"
echo "  Master: $(((mw - m) / records)) ($records file lines); Recent: $(((nw - n) / recent))" \
  "($recent file lines; $(((nw - n) / records)) per record read); goal <= 1000"
if command -v callgrind_annotate >/dev/null; then
  echo "  the forming's instructions per Master file line by function (10 or more):"
  python3 - "$CG/m" "$CG/mw" "$records" <<'PY'
import re, subprocess, sys
def profile(path):
    text = subprocess.run(["callgrind_annotate", "--inclusive=no", "--threshold=100", path],
                          capture_output=True, text=True).stdout
    counts = {}
    for line in text.splitlines():
        m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+\S*?:(.*?) \[", line)
        if m:
            counts[m.group(2)] = counts.get(m.group(2), 0) + int(m.group(1).replace(",", ""))
    return counts
without, with_ = profile(sys.argv[1]), profile(sys.argv[2])
lines = float(sys.argv[3])
rows = sorted(((with_.get(k, 0) - without.get(k, 0)) / lines, k) for k in set(without) | set(with_))
for per, name in reversed(rows):
    if per >= 10:
        print(f"  {per:7.0f}  {name[:100]}")
PY
fi
rm -rf "$CG"
