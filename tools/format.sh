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
  # One clang-format for the whole tree: --dry-run --Werror reports every line that would change
  # as "FILE:LINE:COL: error: ..." and fails; the files are named once each.
  report="$(mktemp)"
  trap 'rm -f "$report"' EXIT
  if ! "$formatter" --style=file --dry-run --Werror "${files[@]}" 2>"$report"; then
    mapfile -t bad < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' "$report" | sort -u)
    if [ "${#bad[@]}" -eq 0 ]; then
      cat "$report" >&2  # clang-format failed for another reason: say what it said
      exit 1
    fi
    printf 'format: not laid out as .clang-format says: %s\n' "${bad[@]}"
    echo "format: tools/format.sh lays them out"
    exit 1
  fi
  echo "format: ${#files[@]} files laid out as .clang-format says"
else
  "$formatter" --style=file -i "${files[@]}"
fi
