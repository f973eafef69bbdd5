#!/usr/bin/env bash
# Fails when a C++ file that changed since the base (default: the last commit
# before today's work, or the first commit) is not laid out as .clang-format
# says. With --all, every tracked C++ file is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--all" ]; then
  files=$(git ls-files '*.cpp' '*.h')
else
  base=${PELORIN_FORMAT_BASE:-$(git rev-list -1 --before='24 hours ago' HEAD 2>/dev/null || true)}
  [ -n "$base" ] || base=$(git rev-list --max-parents=0 HEAD | tail -n 1)
  files=$(git diff --name-only --diff-filter=d "$base" -- '*.cpp' '*.h')
fi
[ -n "$files" ] || { echo "format: no C++ file changed"; exit 0; }
# shellcheck disable=SC2086
if ! clang-format --dry-run --Werror $files; then
  echo "format: run clang-format -i on the files above" >&2
  exit 1
fi
echo "format: $(echo "$files" | wc -l) files laid out as .clang-format says"
