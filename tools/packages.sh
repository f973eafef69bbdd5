# Sourced by tools/demo.sh, tools/test.sh, tools/cross.sh and .ci/run.
# `package_installed NAME ARCH` tells whether the Debian package NAME is
# installed for the architecture ARCH (or for all, as a package of no
# architecture is): a library installed for another architecture (multiarch,
# tools/cross.sh) does not count for this one.
# `need_packages NAME...` installs the packages of the list that are missing
# for this machine's architecture, as root through apt-get (as .ci/run does);
# as another user it prints the apt-get line to run and ends the script.
# Without dpkg (not Debian) it trusts that they are there.
package_installed() {
  dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null |
    grep -qE "^install ok installed ($2|all)\$"
}

need_packages() {
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local missing=() p native
  native=$(dpkg --print-architecture)
  for p in "$@"; do
    package_installed "$p" "$native" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "$(basename "$0"): these Debian packages are needed and missing: ${missing[*]}" >&2
    echo "Install them as root, then run $(basename "$0") again:" >&2
    echo "    apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  echo "$(basename "$0"): installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
}
