#!/usr/bin/env bash
# Fails when a file under src/ includes a file of a folder above its own in
# the layer order below; each folder may include its own and lower ones.
set -euo pipefail
cd "$(dirname "$0")/../src"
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
exit "$bad"
