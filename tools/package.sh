#!/usr/bin/env bash
# Pelorin as a Linux package, end to end: builds with Debian's build flags,
# installs into a scratch prefix and checks what lands there and the installed
# program's --help and --version, lints the manual page, makes the .deb and
# checks it with lintian, installs it with dpkg, makes the demo BBS's lists with
# the installed program, and removes the package again.
# Needs root (dpkg -i) and the packages dpkg-dev, file, lintian, mandoc, man-db.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELORIN_PACKAGE_BUILD:-$top/build-package}
scratch=$(mktemp -d)
installed=no
cleanup() {
  if [ "$installed" = yes ]; then dpkg_waiting -r pelorin || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "package: $*" >&2
  exit 1
}
# dpkg, waiting up to five minutes while another install holds its lock.
dpkg_waiting() {
  local out
  for _ in $(seq 60); do
    if out=$(dpkg "$@" 2>&1); then return 0; fi
    case $out in
      *"lock"*) sleep 5 ;;
      *) break ;;
    esac
  done
  echo "$out" >&2
  return 1
}

echo "== package: build with Debian's build flags (all hardening)"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
rm -rf "$build"
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DPELORIN_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
[ -n "$version" ] || fail "no package version in $build/CPackConfig.cmake"
head -n 1 "$top/doc/changelog" | grep -qF "pelorin ($version) " ||
  fail "doc/changelog does not start with version $version"
grep -qF "\"Pelorin $version\"" "$top/doc/pelorin.1" || fail "doc/pelorin.1 is not of version $version"

echo "== package: cmake --install into a scratch prefix"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
[ "$(ls "$prefix/bin")" = pelorin ] || fail "bin/ holds more than the program: $(ls "$prefix/bin")"
for f in share/man/man1/pelorin.1 share/doc/pelorin/README.md share/doc/pelorin/copyright \
  share/doc/pelorin/examples/crontab share/doc/pelorin/examples/pelorin.service \
  share/doc/pelorin/examples/pelorin.timer; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done
compgen -G "$prefix/lib/*/pelorin/pelorin-terminal.so" >/dev/null || fail "no terminal plugin in lib/"

echo "== package: --help and --version of the installed program"
mkdir "$scratch/empty"
cd "$scratch/empty"  # no status.dat, no configuration, no terminal
pelorin=$prefix/bin/pelorin
[ "$("$pelorin" --version </dev/null)" = "Pelorin $version" ] || fail "--version does not say Pelorin $version"
help=$("$pelorin" --help </dev/null)
[ "${help%%$'\n'*}" = "Usage: pelorin [-M] [-N] [-Cname] [--html=FILE] [--json=FILE]" ] || fail "--help gives no usage"
for asked in '-?' '/?'; do
  [ "$("$pelorin" "$asked" </dev/null)" = "$help" ] || fail "$asked does not give the usage"
done
[ "$("$pelorin" -M --help </dev/null)" = "$help" ] || fail "-M --help does not give the usage"
set +e
"$pelorin" --help </dev/null >&- 2>/dev/null
status=$?
set -e
[ "$status" -eq 101 ] || fail "--help to a closed standard output ended with $status, not 101"
cd "$top"

echo "== package: the manual page"
lint=$(mandoc -T lint -W warning "$top/doc/pelorin.1" 2>&1) || fail "mandoc -T lint: $lint"
[ -z "$lint" ] || fail "mandoc -T lint: $lint"
rendered=$(MANWIDTH=80 man --warnings -l "$top/doc/pelorin.1" 2>&1 >/dev/null) || fail "man -l failed"
[ -z "$rendered" ] || fail "man -l: $rendered"

echo "== package: cpack -G DEB and lintian"
rm -f "$build"/pelorin_*.deb
(cd "$build" && cpack -G DEB >"$scratch/cpack.log" 2>&1) || fail "cpack: $(cat "$scratch/cpack.log")"
deb=$(ls "$build"/pelorin_"$version"_*.deb)
dpkg-deb -c "$deb" | grep -q ' \./usr/share/man/man1/pelorin\.1\.gz$' || fail "no gzipped manual page"
dpkg-deb -c "$deb" | grep ' \./usr/lib/.*/pelorin/pelorin-terminal\.so$' >/dev/null || fail "no terminal plugin"
dpkg-deb -f "$deb" Depends | grep -q libncursesw6 || fail "the library dependencies are missing"
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "not in section utils"
# lintian warns that it runs as root; only its findings count.
lintian --fail-on error,warning "$deb" 2> >(grep -v 'root privileges' >&2)
echo "package: $(basename "$deb"): lintian finds no error and no warning"

echo "== package: dpkg -i, the demo BBS's lists, dpkg -r"
dpkg_waiting -i "$deb"
installed=yes
[ "$(command -v pelorin)" = /usr/bin/pelorin ] || fail "pelorin is not /usr/bin/pelorin"
gzip -t /usr/share/man/man1/pelorin.1.gz
[ "$(pelorin --version)" = "Pelorin $version" ] || fail "the installed --version is wrong"
if command -v systemd-analyze >/dev/null; then
  cp "$top/examples/pelorin.service" "$top/examples/pelorin.timer" "$scratch/"
  systemd-analyze verify "$scratch/pelorin.service" "$scratch/pelorin.timer"
fi
"$build/makedemo" "$scratch/demo"
(cd "$scratch/demo" && PELORIN_DRIVE_C="$scratch/demo/drive_c" pelorin -M -N </dev/null)
for list in Pelorin.Lst Pelorin.New; do
  [ -s "$scratch/demo/$list" ] || fail "the installed program made no $list"
done
dpkg_waiting -r pelorin
installed=no
[ ! -e /usr/bin/pelorin ] || fail "dpkg -r left /usr/bin/pelorin"
echo "package: installed, ran the demo BBS's batch run and removed $(basename "$deb")"
