#!/usr/bin/env bash
# Cross-builds Pelorin for a Raspberry Pi and tests it here under qemu-user:
#   tools/cross.sh ARCH [--install] [--no-tests]
# ARCH is arm64 (Pi 3, 4, 5 with a 64-bit system) or armhf (Pi 2 and later,
# 32-bit). With --install the missing Debian packages are installed (the
# foreign architecture for dpkg, the cross compiler, the ARCH libraries and
# qemu-user); without it the script names them and stops. It configures with
# cmake/ARCH.cmake in build-ARCH/, builds the program and the tests, runs the
# tests through the emulator (every test that starts a program starts it
# through the emulator too) and leaves build-ARCH/pelorin and
# build-ARCH/pelorin_VERSION_ARCH.deb, checked by lintian. --no-tests builds
# and packs the program only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: $(basename "$0") arm64|armhf [--install] [--no-tests]" >&2
  exit 2
}
[ $# -ge 1 ] || usage
arch=$1
shift
install=no
tests=yes
for a in "$@"; do
  case $a in
    --install) install=yes ;;
    --no-tests) tests=no ;;
    *) usage ;;
  esac
done
case $arch in
  arm64) triplet=aarch64-linux-gnu qemu=qemu-aarch64 ;;
  armhf) triplet=arm-linux-gnueabihf qemu=qemu-arm ;;
  *) usage ;;
esac

# ---- what is needed, each package for the architecture it runs on ----------
source "$top/tools/packages.sh"
native=$(dpkg --print-architecture)
tools=("g++-$triplet" cmake make qemu-user dpkg-dev lintian file tmux zip unzip)
libraries=(libncurses-dev uuid-dev libstdc++6)
[ $tests = no ] || libraries+=(libgtest-dev)
missing=()
for p in "${tools[@]}"; do package_installed "$p" "$native" || missing+=("$p"); done
for p in "${libraries[@]}"; do package_installed "$p" "$arch" || missing+=("$p:$arch"); done
known=yes
dpkg --print-foreign-architectures | grep -qx "$arch" || known=no
if [ ${#missing[@]} -gt 0 ] || [ $known = no ]; then
  if [ $install = no ]; then
    [ $known = yes ] || echo "cross.sh: dpkg does not know the architecture $arch" >&2
    [ ${#missing[@]} -eq 0 ] || echo "cross.sh: missing for $arch: ${missing[*]}" >&2
    echo "Run it with --install (as root), or install them by hand:" >&2
    [ $known = yes ] || echo "    dpkg --add-architecture $arch" >&2
    echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  [ "$(id -u)" -eq 0 ] || { echo "cross.sh: --install needs root" >&2; exit 1; }
  [ $known = yes ] || dpkg --add-architecture "$arch"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  [ ${#missing[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${missing[@]}"
fi

# ---- build: the program and the tests with Debian's build flags ------------
build=$top/build-$arch
export DEB_BUILD_MAINT_OPTIONS=hardening=+all DEB_HOST_ARCH=$arch
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
# cmake/armhf.cmake's flag, which flags given here replace.
[ "$arch" != armhf ] || cxxflags="$cxxflags -Wno-psabi"
testsOn=ON
[ $tests = yes ] || testsOn=OFF
echo "== cross.sh $arch: build in $build"
# The flags are given each time: a build directory made before keeps its own.
cmake -S "$top" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/$arch.cmake" \
  -DCMAKE_BUILD_TYPE=None -DPELORIN_WERROR=ON -DPELORIN_TESTS=$testsOn \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"
file -b "$build/pelorin" | grep -q "ARM" || { echo "cross.sh: $build/pelorin is no ARM program" >&2; exit 1; }

# ---- tests, through the emulator --------------------------------------------
# No prefix for qemu-user (see cmake/$arch.cmake): the libraries are multiarch's.
unset QEMU_LD_PREFIX
# ctest runs in a session of its own. A test that times out is killed by
# ctest, but the programs it started are not: what is left of the session
# when ctest ends (or this script is stopped) gets SIGTERM, then SIGKILL
# after a grace (a program under qemu-user may not heed SIGTERM).
session=
end_session() {
  [ -n "$session" ] || return 0
  local left pid
  for signal in TERM KILL; do
    left=$(ps -e -o pid=,sid= | awk -v s="$session" '$2 == s { print $1 }')
    [ -n "$left" ] || break
    [ $signal = TERM ] || echo "cross.sh: killing what the tests left running: $left" >&2
    for pid in $left; do kill -$signal "$pid" 2>/dev/null || true; done
    [ $signal = KILL ] || sleep 3
  done
  session=
}
trap end_session EXIT
trap 'end_session; exit 130' INT TERM
contained() {
  setsid "$@" &
  session=$!
  local status=0
  wait "$session" || status=$?
  end_session
  return $status
}
if [ $tests = yes ]; then
  echo "== cross.sh $arch: the tests under $(basename "$(sed -n 's/^PELORIN_QEMU:FILEPATH=//p' "$build/CMakeCache.txt")")"
  started=$(date +%s)
  contained ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 600 \
    -j"$(nproc)" -E '^TerminalTest\.'
  contained ctest --test-dir "$build" --output-on-failure --no-tests=error --timeout 600 \
    -R '^TerminalTest\.'
  echo "cross.sh $arch: the emulated tests took $(($(date +%s) - started)) s"
fi

# ---- the Debian package ------------------------------------------------------
echo "== cross.sh $arch: cpack -G DEB and lintian"
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$build/pelorin_${version}_$arch.deb
rm -f "$build"/pelorin_*.deb
log=$(mktemp)
(cd "$build" && cpack -G DEB >"$log" 2>&1) || { cat "$log" >&2; rm -f "$log"; exit 1; }
rm -f "$log"
[ -f "$deb" ] || { echo "cross.sh: cpack made no $deb" >&2; exit 1; }
[ "$(dpkg-deb -f "$deb" Architecture)" = "$arch" ] || { echo "cross.sh: $deb is not for $arch" >&2; exit 1; }
dpkg-deb -f "$deb" Depends | grep -q libncursesw6 || { echo "cross.sh: $deb lacks its library dependencies" >&2; exit 1; }
# lintian warns that it runs as root; only its findings count.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)
echo "cross.sh: $(basename "$deb"): lintian finds no error and no warning"

# The packed program, unpacked into a scratch directory, run under the emulator.
scratch=$(mktemp -d)
trap 'end_session; rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch/root"
qemu=$(sed -n 's/^PELORIN_QEMU:FILEPATH=//p' "$build/CMakeCache.txt")
[ "$("$qemu" "$scratch/root/usr/bin/pelorin" --version </dev/null)" = "Pelorin $version" ] ||
  { echo "cross.sh: the packed program does not say Pelorin $version" >&2; exit 1; }
"$qemu" "$build/makedemo" "$scratch/demo"
(cd "$scratch/demo" && PELORIN_DRIVE_C="$scratch/demo/drive_c" \
  "$qemu" "$scratch/root/usr/bin/pelorin" -M -N </dev/null)
for list in Pelorin.Lst Pelorin.New; do
  [ -s "$scratch/demo/$list" ] || { echo "cross.sh: the packed program made no $list" >&2; exit 1; }
done
echo "cross.sh $arch: the packed program made the demo BBS's lists under the emulator"
echo "cross.sh $arch: done: $build/pelorin and $deb"
