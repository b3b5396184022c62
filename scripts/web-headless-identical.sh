#!/usr/bin/env bash
# Plays every demo playthrough headless with the native player and with the WebAssembly one
# under node, and checks that both leave the same page screenshots and final state dumps,
# byte for byte, and say the same on stderr; one playthrough again in the demo's English pack.
# The same engine code must give the same game on both.
#
# usage: web-headless-identical.sh [NATIVE_BUILD [WEB_BUILD]]   (default build, build-web)
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
native=${1:-$here/build}
web=${2:-$here/build-web}
game=$native/demo
for need in "$native/bin/torvan" "$web/bin/torvan.js" "$game/qz_data.tvn"; do
  if [ ! -e "$need" ]; then
    echo "web-headless-identical: $need is missing (make demo, make web)" >&2
    exit 1
  fi
done

out=$(mktemp -d "${TMPDIR:-/tmp}/torvan-web-identical.XXXXXX")
trap 'rm -rf "$out"' EXIT
status=0
# compare NAME GAME EVENTS [OPTION...]: one playthrough with both players, the options added to both.
compare() {
  local name=$1 game=$2 events=$3 side run player
  shift 3
  for side in native web; do
    run="$out/$side/$name"
    mkdir -p "$run"
    if [ $side = native ]; then player=("$native/bin/torvan"); else player=(node "$web/bin/torvan.js"); fi
    "${player[@]}" --headless --autoplay --events "$events" --game "$game" --seed 1 \
      --save-dir "$run/save" --settings "$run/HOLVA.ini" --final-state "$run/final.json" \
      --screenshot-dir "$run" "$@" 2>"$out/$side-$name.stderr"
    echo "exit $?" >"$run/exit.txt"
  done
  # What each player said on stderr belongs to the comparison too (a pack refused on one side only).
  if ! cmp -s "$out/native-$name.stderr" "$out/web-$name.stderr"; then
    echo "web-headless-identical: $name: the players' warnings differ:" >&2
    diff "$out/native-$name.stderr" "$out/web-$name.stderr" | head -10 >&2
    status=1
  fi
  if ! diff -r "$out/native/$name" "$out/web/$name" >"$out/$name.diff"; then
    echo "web-headless-identical: $name differs between the native and the WebAssembly player:" >&2
    head -20 "$out/$name.diff" >&2
    for side in native web; do
      echo "--- $side stderr:" >&2
      tail -5 "$out/$side-$name.stderr" >&2
    done
    status=1
  else
    echo "web-headless-identical: $name: $(ls "$out/web/$name" | wc -l) files identical"
  fi
}

for events in "$here"/demo/playthrough/*.events; do
  compare "$(basename "$events" .events)" "$game" "$events"
done
# The demo read through its English pack: proportional text shaped, broken and drawn the same.
if [ -f "$game/tl/en/pack.json" ]; then
  compare first-items-en "$game" "$here/demo/playthrough/first-items.events" --language en
  # A damaged PO file: one warning naming it, the same on both, its lines in the original
  # and the rest of the pack still read.
  cp -r "$game" "$out/damaged"
  printf 'msgid "an unfinished string\n' >>"$out/damaged/tl/en/main.po"
  compare first-items-en-damaged "$out/damaged" "$here/demo/playthrough/first-items.events" --language en
  if [ "$(grep -c 'main\.po' "$out/web-first-items-en-damaged.stderr")" != 1 ]; then
    echo "web-headless-identical: the damaged main.po did not give one warning:" >&2
    head -5 "$out/web-first-items-en-damaged.stderr" >&2
    status=1
  fi
else
  echo "web-headless-identical: the demo has no tl/en pack" >&2
  status=1
fi
exit $status
