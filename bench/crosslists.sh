#!/bin/sh
# The lists and web outputs of bench BBSes made by the arm64 and armhf
# programs (tools/cross.sh; run here under qemu-user) against the amd64
# program's, byte for byte (the JSON documents but for the time of their run,
# "generated"). Each program runs in a fresh copy of each BBS (made by
# bench/benchdata), at the same path:
#   mixed    100 k records: 20 areas of 5000 files, one file in 8 present,
#            area 6 downloading from the BBS home, where the lists go
#   bigdirs  100 k records: 10 areas of 10 000 files, all present, each area
#            with a download directory of its own
#   large    1 M records: 200 areas of 5000 files (bench/run.sh's), one
#            file in 5 present
#   bench/crosslists.sh [arm64] [armhf]
# BUILD names the native build tree (build-bench); DIR the scratch folder.
set -eu
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build-bench}
DIR=${DIR:-/tmp/pelorin-crosslists}
[ $# -gt 0 ] || set -- arm64 armhf
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target pelorin benchdata >/dev/null
for arch in "$@"; do
  [ -x "build-$arch/pelorin" ] || { echo "crosslists: no build-$arch/pelorin: run tools/cross.sh $arch" >&2; exit 1; }
done
rm -rf "$DIR"
mkdir -p "$DIR"
"$BUILD/benchdata" "$DIR/mixed" 20 5000 present=8 home=6 >/dev/null
"$BUILD/benchdata" "$DIR/bigdirs" 10 10000 present=1 own-dirs >/dev/null
"$BUILD/benchdata" "$DIR/large" 200 5000 >/dev/null
outputs="Pelorin.Lst Pelorin.New all.html all.json new.html new.json new.atom"
run() { # bbs arch: runs that program in a copy of the BBS, kept as BBS-ARCH; prints the milliseconds
  kept=$DIR/$1-$2
  copy=$DIR/run  # one path for all (the Atom feed's id is made of its path)
  rm -rf "$copy"
  cp -a "$DIR/$1" "$copy"
  case $2 in
    native) set -- "$(pwd)/$BUILD/pelorin" ;;
    arm64) set -- qemu-aarch64 "$(pwd)/build-arm64/pelorin" ;;
    armhf) set -- qemu-arm "$(pwd)/build-armhf/pelorin" ;;
  esac
  start=$(date +%s%N)
  (cd "$copy" && "$@" -M -N --html=all.html --json=all.json --recent-html=new.html \
    --recent-json=new.json --recent-atom=new.atom </dev/null >/dev/null)
  echo $((($(date +%s%N) - start) / 1000000))
  mv "$copy" "$kept"
}
# Two outputs are the same byte for byte, but for the time of the run that
# the JSON documents give ("generated"), which the two runs cannot share.
same_output() {
  case $1 in
    *.json)
      [ "$(sed 's/"generated":"[^"]*"//' "$1" | md5sum)" = \
        "$(sed 's/"generated":"[^"]*"//' "$2" | md5sum)" ] ;;
    *) cmp -s "$1" "$2" ;;
  esac
}
status=0
for bbs in mixed bigdirs large; do
  echo "$bbs: amd64 $(run "$bbs" native) ms"
  for arch in "$@"; do
    ms=$(run "$bbs" "$arch")
    same=0 differ=""
    for f in $outputs; do
      if same_output "$DIR/$bbs-native/$f" "$DIR/$bbs-$arch/$f"; then
        same=$((same + 1))
      else
        differ="$differ $f"
      fi
    done
    if [ -z "$differ" ]; then
      echo "$bbs: $arch $ms ms under qemu-user: all $same outputs byte for byte the same"
    else
      echo "$bbs: $arch: these differ from amd64's:$differ"
      status=1
    fi
  done
  for f in $outputs; do printf ' %s %s' "$f" "$(stat -c %s "$DIR/$bbs-native/$f")"; done
  echo
  rm -rf "$DIR/$bbs"-*
done
exit $status
