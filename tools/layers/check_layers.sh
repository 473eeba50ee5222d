#!/usr/bin/env bash
# Fails when a file reaches a layer it does not depend on. The build already refuses a quoted
# include of a higher layer (it is not on the include path); this also catches "../" includes,
# which would go round the include path, and the system headers a layer must not use: POSIX and
# <filesystem> only in the hosts and platform, SDL only in the window host, libpng only where
# PNGs are written, libpq only in the store. The layers are the table of docs/architecture.md;
# the CMake files' layers must link as it says.
#
#   tools/layers/check_layers.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root"

# The layer table is the one of docs/architecture.md, written once there: each row's folder and,
# in its last column, the folders its files may include (besides its own).
doc=docs/architecture.md
declare -A allowed=()
while IFS= read -r row; do
  folder=$(sed -n 's/^| `\([^`]*\)` |.*/\1/p' <<<"$row")
  [ -n "$folder" ] || continue
  allowed[$folder]=$(awk -F'|' '{print $(NF-1)}' <<<"$row" | tr -d '`' | sed 's/(nothing)//' | xargs)
done < <(sed -n '/<!-- layers: the rows/,/<!-- layers: end -->/p' "$doc")
if [ "${#allowed[@]}" -eq 0 ]; then
  echo "check_layers: no layer table in $doc"
  exit 1
fi
for folder in "${!allowed[@]}"; do
  [ -d "$folder" ] || { echo "$doc: a row for $folder, which is no folder"; exit 1; }
done

# The program's own layers: no host, file system or process calls of their own.
program_layers=" sim scene music caption game ranking lesson lab app "
host_headers='<(unistd|fcntl|dirent|signal|pwd)\.h>|<sys/|<filesystem>|<fstream>|<iostream>|<cstdio>'

folder_of() {  # sets `found` to the longest folder of the table that holds the file
  local file=$1 f
  found=""
  for f in "${!allowed[@]}"; do
    case "$file" in "$f"/*) [ ${#f} -gt ${#found} ] && found=$f ;; esac
  done
  return 0
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]*)[">]'
problems=0
complain() {
  echo "$1"
  problems=$((problems + 1))
}

# The sources, as the repository lists them (or found, outside a checkout).
sources() {
  git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null ||
    find . \( -name build\* -prune \) -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||'
}

# Only the include lines are read, by one grep over every source: "file:12:#include ...".
file=""
while IFS= read -r numbered; do
  if [ "${numbered%%:*}" != "$file" ]; then
    file=${numbered%%:*}
    folder_of "$file"
    folder=$found
    # Only the folder's own files, not deeper ones.
    [ -n "$folder" ] && [ "${file%/*}" = "$folder" ] || folder=""
    may=""
    [ -z "$folder" ] || may=" $folder ${allowed[$folder]} "
    entry=no
    [ "$folder" = programs ] && entry=yes
  fi
  [ -n "$folder" ] || continue
  rest=${numbered#*:}
  line_no=${rest%%:*}
  line=${rest#*:}
  [[ "$line" =~ $include_pattern ]] || continue
  kind=${BASH_REMATCH[1]}
  header=${BASH_REMATCH[2]}
  where="$file:$line_no"
  if [ "$kind" = '"' ]; then
    case "$header" in ../*|*/../*) complain "$where: \"$header\" goes round the include path"; continue ;; esac
    folder_of "$header"
    target=$found
    [ -n "$target" ] || { complain "$where: \"$header\" is in no layer"; continue; }
    case "$may" in *" $target "*) ;; *) complain "$where: $folder may not include $target (\"$header\")" ;; esac
  else
    if [[ "$header" =~ ^SDL ]] && [ "$folder" != hosts/sdl ] && [ "$entry" = no ]; then
      complain "$where: <$header> outside the window host"
    fi
    if [ "$header" = httplib.h ] && [ "$folder" != class ] && [ "$folder" != hosts/class ]; then
      complain "$where: <$header> outside the class server and its client"
    fi
    if [[ "$header" =~ ^curl/ ]] && [ "$folder" != hosts/class ]; then
      complain "$where: <$header> outside the window game's class client"
    fi
    if [ "$header" = qrencode.h ] && [ "$folder" != class ]; then
      complain "$where: <$header> outside the class server"
    fi
    if [ "$header" = libpq-fe.h ] && [ "$folder" != store ]; then
      complain "$where: <$header> outside the store"
    fi
    if [ "$header" = png.h ] && [ "$folder" != hosts/script ]; then
      complain "$where: <png.h> outside the script host"
    fi
    if [[ "$program_layers" == *" $folder "* ]] && [ "$entry" = no ] && [[ "<$header>" =~ $host_headers ]]; then
      complain "$where: <$header> in the program's layers (files and reports go through the console)"
    fi
  fi
done < <(sources | tr '\n' '\0' | xargs -0 grep -H -n -E '^[[:space:]]*#[[:space:]]*include' || true)

# The build links the layers as the table says: each morbi_layer(TARGET FOLDER ... DEPENDS ...)
# of the CMake files, followed through the layers it depends on, reaches exactly the folders of
# its row (a library that is no layer, SDL2 or the HTTP library, is left out).
declare -A layer_folder=() layer_depends=()
while read -r target folder depends; do
  layer_folder[$target]=$folder
  layer_depends[$target]=$depends
done < <(find . -name CMakeLists.txt -not -path './build*' -print0 | sort -z | xargs -0 sed 's/#.*//' | tr '\n' ' ' |
         grep -o 'morbi_layer([^)]*)' | sed -e 's/^morbi_layer(//' -e 's/)$//' -e 's/EXCLUDE "[^"]*"//' \
         -e 's/DEPENDS//')
# A layer linked to another only when that one is built (the store, with libpq) names it in a
# target_link_libraries(TARGET PUBLIC ...) of its own.
while read -r target depends; do
  [ -z "${layer_folder[$target]+set}" ] || layer_depends[$target]+=" $depends"
done < <(find . -name CMakeLists.txt -not -path './build*' -print0 | sort -z | xargs -0 sed 's/#.*//' | tr '\n' ' ' |
         grep -o 'target_link_libraries(morbi_[a-z_]* PUBLIC [^)]*)' |
         sed -e 's/^target_link_libraries(//' -e 's/)$//' -e 's/ PUBLIC / /' || true)
reached() {  # the folders the layer `target` links, through every layer it depends on
  local -A seen=()
  local queue=(${layer_depends[$1]}) next
  while [ ${#queue[@]} -gt 0 ]; do
    next=${queue[0]}
    queue=("${queue[@]:1}")
    [ -n "${layer_folder[$next]+set}" ] && [ -z "${seen[$next]+set}" ] || continue
    seen[$next]=1
    queue+=(${layer_depends[$next]})
  done
  for next in "${!seen[@]}"; do echo "${layer_folder[$next]}"; done
}
for target in "${!layer_folder[@]}"; do
  folder=${layer_folder[$target]}
  if [ -z "${allowed[$folder]+set}" ]; then
    complain "$doc: no row for $folder, which the build makes a layer ($target)"
    continue
  fi
  links=$(reached "$target" | { grep -vx "$folder" || true; } | sort | xargs)
  if [ "$links" != "$(tr ' ' '\n' <<<"${allowed[$folder]}" | sort | xargs)" ]; then
    complain "CMakeLists.txt: $target reaches \"$links\", the row of $folder in $doc names \"${allowed[$folder]}\""
  fi
done

if [ "$problems" -ne 0 ]; then
  echo "check_layers: $problems faults against the layers (see tools/layers/check_layers.sh)"
  exit 1
fi
echo "check_layers: every include keeps to the layers"
