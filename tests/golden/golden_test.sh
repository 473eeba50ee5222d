#!/usr/bin/env bash
# One golden transcript: plays a whole program from a key script on the script host and compares
# what it showed, sounded and saved with the copies checked in beside the script.
#
#   golden_test.sh REPLAY PNG_SAME CASE_DIR WORK_DIR
#
# CASE_DIR holds:
#   keys             the key script
#   case.txt         "clock HH:MM:SS", "snapshots S...", "pictures NAME..." (frames whose PNGs are kept),
#                    "options OPTION..." (the program's options, such as --lab), "exports NAME..." (the
#                    files the player takes elsewhere, the lab's CSV: beside the dumps, not in the game's folder)
#   board-before     the leaderboard file the game starts with
#   transcript.txt   every wait for input (and snapshot): the rows that are not blank, numbered
#   captions.txt     every wait for input (and snapshot): the caption the program gave it
#   tones.txt        the tone log
#   board-after      the leaderboard file as the program leaves it
#   NAME.png         the pictures named in case.txt
#
# With MORBI_GOLDEN_UPDATE=1 the checked-in copies are rewritten from this run instead.
set -euo pipefail

replay=$1
png_same=$2
case_dir=$3
work=$4
name=$(basename "$case_dir")

clock=""
snapshots=()
pictures=()
options=()
exports=()
while read -r key values; do
  case "$key" in
    clock) clock=$values ;;
    snapshots) read -r -a snapshots <<<"$values" ;;
    pictures) read -r -a pictures <<<"$values" ;;
    options) read -r -a options <<<"$values" ;;
    exports) read -r -a exports <<<"$values" ;;
    ''|'#'*) ;;
    *) echo "$case_dir/case.txt: unknown line '$key'" >&2; exit 2 ;;
  esac
done <"$case_dir/case.txt"

rm -rf "$work"
mkdir -p "$work/game"
cp "$case_dir/board-before" "$work/game/graduor"
snapshot_args=()
for s in "${snapshots[@]}"; do snapshot_args+=(--snapshot "$s"); done

status=0
"$replay" --keys "$case_dir/keys" --clock "$clock" --dir "$work/game" --out "$work/out" \
  "${snapshot_args[@]}" "${options[@]}" 2>"$work/stderr.txt" || status=$?
if [ "$status" -ne 0 ]; then
  echo "$name: the replay ended with status $status (0 expected: the script ends the program)" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi

# The transcript: each screen the player waited at, then each snapshot, with its non-blank rows.
# The screens' own dumps, without the captions written beside them.
dumps() {
  local file
  for file in "$work"/out/[0-9]*.txt "$work"/out/at-*.txt; do
    [ -e "$file" ] || continue
    case "$file" in *.caption.txt) continue ;; esac
    echo "$file"
  done
}
transcript() {
  local file
  dumps | while read -r file; do
    echo "== $(basename "$file" .txt)"
    awk '{ sub(/ +$/, ""); if ($0 != "") printf "%2d|%s\n", NR, $0 }' "$file"
  done
}
# The captions: each screen's caption file, in the same order.
captions() {
  local file
  dumps | while read -r file; do
    echo "== $(basename "$file" .txt)"
    cat "${file%.txt}.caption.txt"
  done
}
transcript >"$work/transcript.txt"
captions >"$work/captions.txt"
cp "$work/out/tones.txt" "$work/tones.txt"
cp "$work/game/graduor" "$work/board-after"

if [ "${MORBI_GOLDEN_UPDATE:-}" = 1 ]; then
  cp "$work/transcript.txt" "$work/captions.txt" "$work/tones.txt" "$work/board-after" "$case_dir/"
  for picture in "${pictures[@]}"; do cp "$work/out/$picture.png" "$case_dir/$picture.png"; done
  echo "$name: golden copies rewritten in $case_dir"
  exit 0
fi

failed=0
for export in "${exports[@]}"; do
  if [ ! -s "$work/out/$export" ] || [ -e "$work/game/$export" ]; then
    echo "$name: $export is not beside the dumps alone" >&2
    failed=1
  fi
done
for file in transcript.txt captions.txt tones.txt; do
  if ! diff -u "$case_dir/$file" "$work/$file" >"$work/$file.diff"; then
    echo "$name: $file differs from the checked-in copy (first lines of the difference):" >&2
    head -n 60 "$work/$file.diff" >&2
    failed=1
  fi
done
if ! cmp -s "$case_dir/board-after" "$work/board-after"; then
  echo "$name: the leaderboard file left behind differs from board-after" >&2
  diff <(od -c "$case_dir/board-after") <(od -c "$work/board-after") | head -n 20 >&2 || true
  failed=1
fi
for picture in "${pictures[@]}"; do
  if ! "$png_same" "$case_dir/$picture.png" "$work/out/$picture.png"; then
    echo "$name: the picture $picture differs from the checked-in one" >&2
    failed=1
  fi
done
if [ "$failed" -ne 0 ]; then
  echo "$name: if the change is intended, rewrite the copies with" >&2
  echo "  MORBI_GOLDEN_UPDATE=1 ctest --test-dir build -L golden" >&2
  echo "and review the difference with git diff tests/golden/." >&2
  exit 1
fi
echo "$name: transcript, captions, tones, leaderboard file and ${#pictures[@]} pictures as checked in"
