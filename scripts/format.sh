#!/usr/bin/env bash
# Applies the committed .clang-format to every tracked C++ file, or with --check only lists the
# files that differ from it and fails.
set -euo pipefail
cd "$(dirname "$0")/.."
clang_format=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "${1:-}" = --check ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! "$clang_format" --style=file "$f" | cmp -s - "$f"; then
      echo "not formatted: $f"
      bad=1
    fi
  done
  if [ $bad -ne 0 ]; then
    echo "format check failed: run bash scripts/format.sh" >&2
    exit 1
  fi
  echo "format check passed (${#files[@]} files)"
else
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 "$clang_format" --style=file -i
fi
