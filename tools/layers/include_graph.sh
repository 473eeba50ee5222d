#!/usr/bin/env bash
# The include graph between the program's folders: for each folder, the folders its files
# include (quoted includes only; system headers are left out), with the number of includes.
#
#   tools/layers/include_graph.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root"
folders=(console wire platform hosts/kit hosts/desktop hosts/script hosts/sdl hosts/web hosts/classplay hosts/class sim scene caption game ranking lesson lab music app store class programs tools tests)
folder_of() {
  local file=$1 best="" f
  for f in "${folders[@]}"; do
    case "$file" in "$f"/*) [ ${#f} -gt ${#best} ] && best=$f ;; esac
  done
  echo "${best:-.}"
}
for f in "${folders[@]}"; do
  [ -d "$f" ] || continue
  files=$(find "$f" -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp' | sort)
  [ -n "$files" ] || { [ "$f" = tools ] || [ "$f" = tests ] || continue; }
  declare -A count=()
  for file in $(find "$f" \( -name '*.h' -o -name '*.cpp' \) | sort); do
    [ "$(folder_of "$file")" = "$f" ] || continue
    while read -r included; do
      target=$(folder_of "$included")
      [ "$target" = "$f" ] && continue
      count[$target]=$(( ${count[$target]:-0} + 1 ))
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  done
  line=""
  for target in $(printf '%s\n' "${!count[@]}" | sort); do line+=" $target(${count[$target]})"; done
  printf '%-15s ->%s\n' "$f" "${line:- (nothing)}"
  unset count
done
