# Sourced by tools/demo.sh and tools/test.sh: `need_packages NAME...` installs
# the Debian packages of the list that are missing, as root through apt-get
# (as .ci/run does); as another user it prints the apt-get line to run and
# ends the script. Without dpkg (not Debian) it trusts that they are there.
need_packages() {
  command -v dpkg-query >/dev/null 2>&1 || return 0
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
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
