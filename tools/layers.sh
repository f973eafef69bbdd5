#!/usr/bin/env bash
# Fails when a file under src/ includes a file of a folder above its own in
# the layer order below; each folder may include its own and lower ones.
# Fails too when files of src/ call each other in a circle: from the symbols
# of the program's object files (built in build-layers/, or in the build
# directory PELORIN_LAYERS_BUILD names), a file calls another when it uses a
# function or object that the other defines. A circle named in
# tools/layers-circles.allow ("a.cpp <-> b.cpp", files from src/, one circle
# a line) is told but let through; a line there that is no circle fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top/src"
order=(platform run bbs config screen editor lists setup driver)
rank() {
  local i
  for i in "${!order[@]}"; do [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }; done
  echo -1
}
bad=0
for file in $(find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort); do
  own=${file%%/*}
  own_rank=$(rank "$own")
  if [ "$own_rank" -lt 0 ]; then
    echo "layers: $file: folder '$own' has no place in the layer order" >&2
    bad=1
    continue
  fi
  while IFS= read -r included; do
    folder=${included%%/*}
    [ "$folder" = "$included" ] && continue  # a file of the same folder
    r=$(rank "$folder")
    if [ "$r" -lt 0 ] || [ "$r" -gt "$own_rank" ]; then
      echo "layers: src/$file includes \"$included\", above $own" >&2
      bad=1
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done
[ "$bad" -eq 0 ] && echo "layers: every include keeps to the layer order"

# ---- circles of calls -------------------------------------------------------
build=${PELORIN_LAYERS_BUILD:-$top/build-layers}
allow=$top/tools/layers-circles.allow
# Unoptimised and without debug information: only the symbols are wanted.
if ! log=$(cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DPELORIN_TESTS=OFF 2>&1 &&
  cmake --build "$build" -j"$(nproc)" --target pelorin_core pelorin_terminal 2>&1); then
  echo "$log" >&2
  echo "layers: the objects for the call check did not build in $build" >&2
  exit 1
fi
# The program's library and the terminal host's objects (its plugin).
objects=("$build/CMakeFiles/pelorin_core.dir/src" "$build/CMakeFiles/pelorin_terminal.dir/src")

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
