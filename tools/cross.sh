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
native=$(dpkg --print-architecture)
needed=("g++-$triplet:$native" "cmake:$native" "make:$native" "qemu-user:$native"
  "dpkg-dev:all" "lintian:all" "file:$native" "tmux:$native" "zip:$native" "unzip:$native"
  "libncurses-dev:$arch" "uuid-dev:$arch" "libstdc++6:$arch")
[ $tests = no ] || needed+=("libgtest-dev:$arch")
installed() {  # NAME:ARCH, where ARCH "all" means the package has no architecture
  local name=${1%:*} a=${1##*:}
  [ "$a" = all ] && set -- "$name" || set -- "$1"
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}
missing=()
for p in "${needed[@]}"; do installed "$p" || missing+=("$p"); done
foreign=yes
dpkg --print-foreign-architectures | grep -qx "$arch" || foreign=no
if [ ${#missing[@]} -gt 0 ] || [ $foreign = no ]; then
  names=("${missing[@]/%:all/}")
  if [ $install = no ]; then
    echo "cross.sh: missing for $arch:${names:+ ${names[*]}}" >&2
    [ $foreign = yes ] || echo "cross.sh: dpkg does not know the architecture $arch" >&2
    echo "Run it with --install (as root), or by hand:" >&2
    [ $foreign = yes ] || echo "    dpkg --add-architecture $arch" >&2
    echo "    apt-get update && apt-get install -y --no-install-recommends ${names[*]}" >&2
    exit 1
  fi
  [ "$(id -u)" -eq 0 ] || { echo "cross.sh: --install needs root" >&2; exit 1; }
  [ $foreign = yes ] || dpkg --add-architecture "$arch"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  [ ${#names[@]} -eq 0 ] || apt-get install -y --no-install-recommends "${names[@]}"
fi
