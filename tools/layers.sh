#!/usr/bin/env bash
# Fails when a file under src/ includes a file of a folder above its own in
# the layer order below; each folder may include its own and lower ones.
# src/platform is three rooms, each a folder of the order: the system
# services (platform/sys), the DOS file layer (platform/dos), the PC and its
# terminal (platform/pc).
# Fails too when an object file outside platform/sys calls one of the calls
# of the system-call table itself (the names of its entries and the other
# forms that src/platform/sys/syscalls.h lists; those its head lets through
# by file aside), or a file of src/ outside it uses std::filesystem or a
# clock of std::chrono.
# Fails too when files of src/ call each other in a circle: from the symbols
# of the program's object files (built in build-layers/, or in the build
# directory PELORIN_LAYERS_BUILD names), a file calls another when it uses a
# function or object that the other defines. A circle named in
# tools/layers-circles.allow ("a.cpp <-> b.cpp", files from src/, one circle
# a line) is told but let through; a line there that is no circle fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"
order=(platform/sys platform/dos platform/pc run bbs config screen editor lists setup driver)
# The folder of the order that a path under src/ is in: its first one, or its
# first two under platform/.
folder_of() {
  case $1 in
    platform/*/*) echo "${1%/*}" ;;
    */*) echo "${1%%/*}" ;;
    *) echo "" ;;
  esac
}
rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
bad=0
for file in $(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort); do
  own=$(folder_of "$file")
  own_rank=$(rank "$own")
  if [ "$own_rank" -lt 0 ]; then
    echo "layers: $file: folder '$own' has no place in the layer order" >&2
    bad=1
    continue
  fi
  while IFS= read -r included; do
    folder=$(folder_of "$included")
    [ -z "$folder" ] && continue  # a file of the same folder
    r=$(rank "$folder")
    if [ "$r" -lt 0 ] || [ "$r" -gt "$own_rank" ]; then
      echo "layers: src/$file includes \"$included\", above $own" >&2
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
[ "$bad" -eq 0 ] && echo "layers: every include keeps to the layer order"

# ---- std::filesystem and the clocks of std::chrono, in platform/sys only -----
around=$(grep -rnE 'std::filesystem|<filesystem>|std::chrono::(steady|system|high_resolution)_clock' \
  --include='*.cpp' --include='*.h' . | sed 's|^\./||' | grep -v '^platform/sys/' || true)
if [ -n "$around" ]; then
  echo "$around" | sed 's|^|layers: src/|; s|$| (std::filesystem and the clocks are for platform/sys)|' >&2
  bad=1
else
  echo "layers: std::filesystem and the clocks of std::chrono only in platform/sys"
fi

# ---- circles of calls -------------------------------------------------------
build=${PELORIN_LAYERS_BUILD:-$top/build-layers}
allow=$top/tools/layers-circles.allow
# Unoptimised and without debug information: only the symbols are wanted.
if ! log=$(cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DPELORIN_TESTS=OFF 2>&1 &&
  cmake --build "$build" -j"$(nproc)" --target pelorin_core pelorin_terminal pelorin 2>&1); then
  echo "$log" >&2
  echo "layers: the objects for the call check did not build in $build" >&2
  exit 1
fi
# The program's library and the terminal host's objects (its plugin).
objects=("$build/CMakeFiles/pelorin_core.dir/src" "$build/CMakeFiles/pelorin_terminal.dir/src")

# ---- the system-call table's calls, made only through it ---------------------
# The calls: the entries of PELORIN_SYSCALLS and the line "outside the table:"
# of syscalls.h; the files let through: its lines "around the table: FILE CALL...".
table=$top/src/platform/sys/syscalls.h
table_calls=$( (sed -n 's/^[[:space:]]*X(\([a-z_0-9]*\),.*/\1/p' "$table"
  sed -n 's|^//[[:space:]]*outside the table:||p' "$table" | tr ' ' '\n') | grep . | sort -u)
let_through=$(sed -n 's|^//[[:space:]]*around the table:[[:space:]]*||p' "$table")
[ "$(echo "$table_calls" | wc -l)" -gt 40 ] || { echo "layers: no calls read from $table" >&2; exit 1; }
syscall_bad=0
for dir in "${objects[@]}" "$build/CMakeFiles/pelorin.dir/src"; do
  while read -r object; do
    file=${object%.o}
    case $file in platform/sys/*) continue ;; esac
    allowed=$(awk -v f="${file##*/}" '$1 == f { for (i = 2; i <= NF; i++) print $i }' <<<"$let_through")
    # A call of glibc may be named with "64" after it (open64, pread64).
    while read -r symbol; do
      symbol=${symbol%%@*}
      base=${symbol%64}
      if grep -qxF -e "$symbol" -e "$base" <<<"$table_calls" &&
        ! grep -qxF -e "$symbol" -e "$base" <<<"$allowed"; then
        echo "layers: src/$file calls $symbol itself, not through the table of platform/sys/syscalls.h" >&2
        syscall_bad=1
      fi
    done < <(nm -P -u "$dir/$object" | awk '{ print $1 }')
  done < <(cd "$dir" && find . -name '*.cpp.o' | sed 's|^\./||' | sort)
done
if [ "$syscall_bad" -eq 0 ]; then
  echo "layers: outside platform/sys, every call of the table goes through it"
else
  bad=1
fi

# "from to symbol" for each symbol that a file uses and another defines;
# weak definitions (inline functions, templates) are every user's own.
calls() {
  local dir object
  for dir in "${objects[@]}"; do
    (cd "$dir" && find . -name '*.cpp.o' | sed 's|^\./||' | sort) | while read -r object; do
      nm -P "$dir/$object" | awk -v f="${object%.o}" \
        '$2 ~ /^[TDBR]$/ { print "D", f, $1 } $2 == "U" { print "U", f, $1 }'
    done
  done | awk '$1 == "D" { owner[$3] = $2; next } { use[++n] = $2 " " $3 }
    END { for (i = 1; i <= n; i++) { split(use[i], u, " ")
            if ((u[2] in owner) && owner[u[2]] != u[1]) print u[1], owner[u[2]], u[2] } }'
}

# Each circle (the files that reach each other) as "a.cpp <-> b.cpp ...",
# its files sorted, followed by "  a.cpp -> b.cpp: symbol" for each call
# between them (one symbol a call).
circles() {
  awk '
    !(($1, $2) in edge) { edge[$1, $2] = $3; out[$1] = out[$1] " " $2 }
    { node[$1] = 1; node[$2] = 1 }
    END {
      for (a in node) {
        top = 0; stack[++top] = a
        while (top > 0) {
          k = split(out[stack[top--]], to, " ")
          for (i = 1; i <= k; i++)
            if (!((a, to[i]) in reach)) { reach[a, to[i]] = 1; stack[++top] = to[i] }
        }
      }
      n = 0
      for (a in node) name[++n] = a
      for (i = 2; i <= n; i++)
        for (j = i; j > 1 && name[j - 1] > name[j]; j--) { t = name[j]; name[j] = name[j - 1]; name[j - 1] = t }
      for (i = 1; i <= n; i++) {
        if ((name[i] in taken) || !((name[i], name[i]) in reach)) continue
        m = 0
        for (j = i; j <= n; j++)
          if (((name[i], name[j]) in reach) && ((name[j], name[i]) in reach)) { member[++m] = name[j]; taken[name[j]] = 1 }
        line = member[1]
        for (p = 2; p <= m; p++) line = line " <-> " member[p]
        print line
        for (p = 1; p <= m; p++)
          for (q = 1; q <= m; q++)
            if ((member[p], member[q]) in edge) print "  " member[p] " -> " member[q] ": " edge[member[p], member[q]]
      }
    }'
}

found=$(calls | circles)
allowed=$( [ -f "$allow" ] && grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$allow" || true)
open=0
while IFS= read -r line; do
  [ -n "$line" ] || continue
  case $line in
    " "*)
      echo "layers: $(echo "${line%%: *}" | sed 's/^ *//'): $(echo "${line#*: }" | c++filt)" >&2
      continue ;;
  esac
  if grep -qxF -- "$line" <<<"$allowed"; then
    echo "layers: circle of calls still open (tools/layers-circles.allow): $line" >&2
  else
    echo "layers: circle of calls: $line" >&2
    bad=1
  fi
  open=1
done <<<"$found"
while IFS= read -r line; do
  [ -n "$line" ] || continue
  if ! grep -qxF -- "$line" <<<"$(grep -v '^ ' <<<"$found")"; then
    echo "layers: tools/layers-circles.allow names no circle: $line (remove the line)" >&2
    bad=1
  fi
done <<<"$allowed"
[ "$open" -eq 0 ] && echo "layers: no file calls into a file that calls back"
exit "$bad"
