#!/usr/bin/env bash
# Lays out every C++ file of the tree as .clang-format says; with --check, changes nothing and
# fails naming the files that are not laid out so (the ctest test source_format).
#
#   tools/format.sh [--check]
set -euo pipefail
cd "$(dirname "$0")/.."
formatter="$(command -v clang-format || command -v clang-format-14 || true)"
if [ -z "$formatter" ]; then
  echo "format: clang-format is not installed (Debian package clang-format)" >&2
  exit 77
fi
mapfile -t files < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null ||
                     find . \( -name build\* -prune \) -o \( -name '*.h' -o -name '*.cpp' \) -print)
if [ "${1:-}" = --check ]; then
  bad=()
  for f in "${files[@]}"; do
    "$formatter" --style=file "$f" | cmp -s - "$f" || bad+=("$f")
  done
  if [ "${#bad[@]}" -ne 0 ]; then
    printf 'format: not laid out as .clang-format says: %s\n' "${bad[@]}"
    echo "format: tools/format.sh lays them out"
    exit 1
  fi
  echo "format: ${#files[@]} files laid out as .clang-format says"
else
  "$formatter" --style=file -i "${files[@]}"
fi
