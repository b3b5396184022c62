#!/usr/bin/env bash
# Plays every demo playthrough headless with the native player and with the WebAssembly one
# under node, and checks that both leave the same page screenshots and final state dumps,
# byte for byte. The same engine code must give the same game on both.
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
for events in "$here"/demo/playthrough/*.events; do
  name=$(basename "$events" .events)
  for side in native web; do
    run="$out/$side/$name"
    mkdir -p "$run"
    if [ $side = native ]; then player=("$native/bin/torvan"); else player=(node "$web/bin/torvan.js"); fi
    "${player[@]}" --headless --autoplay --events "$events" --game "$game" --seed 1 \
      --save-dir "$run/save" --settings "$run/HOLVA.ini" --final-state "$run/final.json" \
      --screenshot-dir "$run" 2>"$out/$side-$name.stderr"
    echo "exit $?" >"$run/exit.txt"
  done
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
done
exit $status
