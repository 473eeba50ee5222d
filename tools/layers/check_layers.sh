#!/usr/bin/env bash
# Fails when a file reaches a layer it does not depend on. The build already refuses a quoted
# include of a higher layer (it is not on the include path); this also catches "../" includes,
# which would go round the include path, and the system headers a layer must not use: POSIX and
# <filesystem> only in the hosts and platform, SDL only in the window host, libpng only where
# PNGs are written, libpq only in the store.
#
#   tools/layers/check_layers.sh [ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root"

# Folder: the folders its files may include (besides its own).
declare -A allowed=(
  [console]=""
  [platform]=""
  [wire]=""
  [hosts/script]="console hosts/desktop platform"
  [hosts/sdl]="console hosts/desktop platform"
  [hosts/web]="console hosts/desktop platform"  # the page keeps its files in a POSIX file system in memory
  [hosts/desktop]="console platform"
  [hosts/class]="console wire"  # the window game's client of the class server
  [sim]="console"
  [music]="console"
  [caption]="console"
  [game]="sim caption console"
  [ranking]="caption console"
  [lesson]="sim caption console"
  [lab]="sim caption console"
  [app]="sim music caption game ranking lesson lab console"
  [store]="ranking platform wire"  # the class board in PostgreSQL
  [class]="app sim music caption game ranking lesson lab console wire hosts/script hosts/desktop platform"
  # The programs' entry files choose a host: they may include every layer.
  [programs]="app class sim music caption game ranking lesson lab console wire hosts/sdl hosts/script hosts/web hosts/desktop hosts/class platform"
)
# The program's own layers: no host, file system or process calls of their own.
program_layers=" sim music caption game ranking lesson lab app "
host_headers='<(unistd|fcntl|dirent|signal|pwd)\.h>|<sys/|<filesystem>|<fstream>|<iostream>|<cstdio>'

folder_of() {  # the longest folder of the table that holds the file
  local file=$1 best="" f
  for f in "${!allowed[@]}"; do
    case "$file" in "$f"/*) [ ${#f} -gt ${#best} ] && best=$f ;; esac
  done
  echo "$best"
}

include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*(["<])([^">]*)[">]'
problems=0
complain() {
  echo "$1"
  problems=$((problems + 1))
}

while IFS= read -r file; do
  folder=$(folder_of "$file")
  [ -n "$folder" ] || continue
  [ "$(dirname "$file")" = "$folder" ] || continue  # only the folder's own files, not deeper ones
  may=" $folder ${allowed[$folder]} "
  entry=no
  [ "$folder" = programs ] && entry=yes
  line_no=0
  while IFS= read -r line; do
    line_no=$((line_no + 1))
    [[ "$line" =~ $include_pattern ]] || continue
    kind=${BASH_REMATCH[1]}
    header=${BASH_REMATCH[2]}
    where="$file:$line_no"
    if [ "$kind" = '"' ]; then
      case "$header" in ../*|*/../*) complain "$where: \"$header\" goes round the include path"; continue ;; esac
      target=$(folder_of "$header")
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
  done <"$file"
done < <(git ls-files --cached --others --exclude-standard '*.h' '*.cpp' 2>/dev/null ||
         find . \( -name build\* -prune \) -o \( -name '*.h' -o -name '*.cpp' \) -print | sed 's|^\./||')

# The table of docs/architecture.md says the same as the one above: each row's folder and the
# folders in its last column.
doc=docs/architecture.md
if [ -f "$doc" ]; then
  declare -A documented=()
  while IFS= read -r row; do
    folder=$(sed -n 's/^| `\([^`]*\)` |.*/\1/p' <<<"$row")
    [ -n "$folder" ] || continue
    may=$(awk -F'|' '{print $(NF-1)}' <<<"$row" | tr -d '`' | sed 's/(nothing)//' | xargs)
    documented[$folder]=$may
  done < <(sed -n '/<!-- layers: the rows/,/<!-- layers: end -->/p' "$doc")
  for folder in "${!allowed[@]}"; do
    if [ -z "${documented[$folder]+set}" ]; then
      complain "$doc: no row for $folder"
    elif [ "$(tr ' ' '\n' <<<"${documented[$folder]}" | sort | xargs)" != "$(tr ' ' '\n' <<<"${allowed[$folder]}" | sort | xargs)" ]; then
      complain "$doc: $folder may include \"${documented[$folder]}\" there, \"${allowed[$folder]}\" here"
    fi
  done
  for folder in "${!documented[@]}"; do
    [ -n "${allowed[$folder]+set}" ] || complain "$doc: a row for $folder, which is no layer here"
  done
fi

if [ "$problems" -ne 0 ]; then
  echo "check_layers: $problems faults against the layers (see tools/layers/check_layers.sh)"
  exit 1
fi
echo "check_layers: every include keeps to the layers"
