#!/usr/bin/env bash
# Pelorin as a Linux package, end to end: builds with Debian's build flags,
# installs into a scratch prefix and checks what lands there and the installed
# program's --help and --version, lints the manual page, makes the .deb and
# checks it with lintian, unpacks it into a scratch root with dpkg-deb -x,
# checks its dependencies and the unpacked layout, and makes the demo BBS's
# lists with the unpacked program. The system's package database is never
# touched: a Pelorin installed on this machine stays as it is (checked).
# Needs the packages dpkg-dev, file, lintian, mandoc, man-db.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${PELORIN_PACKAGE_BUILD:-$top/build-package}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "package: $*" >&2
  exit 1
}
# What the package database says of an installed pelorin ("" for none).
installed_pelorin() {
  dpkg-query -W -f='${Status} ${Version}' pelorin 2>/dev/null || true
}
installed_before=$(installed_pelorin)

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
[[ "${help%%$'\n'*}" == "Usage: pelorin [-M] [-N] [-Cname] [--"* ]] || fail "--help gives no usage"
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

echo "== package: dpkg-deb -x into a scratch root, the dependencies, the demo BBS's lists"
root=$scratch/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/pelorin" ] || fail "the package has no /usr/bin/pelorin"
[ "$(ls "$root/usr/bin")" = pelorin ] || fail "usr/bin/ holds more than the program: $(ls "$root/usr/bin")"
gzip -t "$root/usr/share/man/man1/pelorin.1.gz"
for f in README.md copyright examples/crontab examples/pelorin.service examples/pelorin.timer; do
  [ -s "$root/usr/share/doc/pelorin/$f" ] || fail "the package has no /usr/share/doc/pelorin/$f"
done
# Every library the program needs is of a package named in Depends.
depends=$(dpkg-deb -f "$deb" Depends)
for library in $(objdump -p "$root/usr/bin/pelorin" | awk '$1 == "NEEDED" { print $2 }'); do
  path=$(ldconfig -p | awk -v l="$library" '$1 == l { print $NF; exit }')
  [ -n "$path" ] || fail "$library, needed by the program, is not on this machine"
  owner=
  for held in "$path" "$(readlink -f "$path")"; do  # as listed, or where its link leads
    owner=$(dpkg-query -S "$held" 2>/dev/null | head -n 1 | cut -d: -f1) || true
    [ -z "$owner" ] || break
  done
  [ -n "$owner" ] || fail "no package holds $path ($library)"
  case ", $depends," in
    *", $owner "* | *", $owner,"* | *", $owner:"*) ;;
    *) fail "$library comes from $owner, which Depends ($depends) does not name" ;;
  esac
done
pelorin=$root/usr/bin/pelorin
[ "$("$pelorin" --version </dev/null)" = "Pelorin $version" ] || fail "the unpacked --version is wrong"
if command -v systemd-analyze >/dev/null; then
  # The unit as it would run the unpacked program.
  sed "s|/usr/bin/pelorin|$pelorin|" "$top/examples/pelorin.service" >"$scratch/pelorin.service"
  cp "$top/examples/pelorin.timer" "$scratch/"
  MANPATH=$root/usr/share/man systemd-analyze verify "$scratch/pelorin.service" "$scratch/pelorin.timer"
fi
"$build/makedemo" "$scratch/demo"
(cd "$scratch/demo" && PELORIN_DRIVE_C="$scratch/demo/drive_c" "$pelorin" -M -N </dev/null)
for list in Pelorin.Lst Pelorin.New; do
  [ -s "$scratch/demo/$list" ] || fail "the unpacked program made no $list"
done
[ "$(installed_pelorin)" = "$installed_before" ] ||
  fail "the package database's pelorin changed: '$installed_before', now '$(installed_pelorin)'"
echo "package: unpacked $(basename "$deb"), checked its dependencies and ran the demo BBS's batch run"
