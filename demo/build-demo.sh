#!/usr/bin/env bash
# Builds the demo game folder from the sources beside this script: the scenarios, and
# the pictures and sounds that assets/make_assets.py draws and synthesizes.
# usage: build-demo.sh TORVAN_TOOL OUT_DIR
set -euo pipefail
tool=$1
out=$2
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
"$tool" script compile "$src"/scripts/*.txt -o "$out/qz_data.tvn"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$src/assets/make_assets.py" "$work/src" >/dev/null

# Pictures: entries are named after their files, without an extension. Backgrounds
# are smooth gradients (delta helps); sprites, masks and interface parts are flat
# areas (runs help).
mkdir -p "$work/gra"
for png in "$work"/src/pictures/*.png; do
  name=$(basename "$png" .png)
  case $name in
    A*) opts=(--delta) ;;
    *) opts=(--rle) ;;
  esac
  "$tool" picture encode "$png" -o "$work/gra/$name" "${opts[@]}" >/dev/null
done
"$tool" archive pack -o "$out/qz_gra.tvn" "$work"/gra/* >/dev/null
# The panic screen's picture is a plain file of the game folder.
cp "$work/src/panic.bmp" "$out/panic.bmp"

# Music: byte deltas, looping from the point the generator wrote down.
mkdir -p "$work/bgm"
while read -r name loop; do
  "$tool" sound encode "$work/src/music/$name.wav" -o "$work/bgm/$name" --coding delta \
    --loop-start "$loop" >/dev/null
done <"$work/src/music/loops.txt"
"$tool" archive pack -o "$out/qz_bgm.tvn" "$work"/bgm/* >/dev/null

# Effects: one-shot sounds in effect archive 0, the looping ones in archive 2.
for kind in se:qz_se0 seloop:qz_se2; do
  dir=${kind%%:*}
  mkdir -p "$work/$dir.out"
  for wav in "$work/src/$dir"/*.wav; do
    "$tool" sound encode "$wav" -o "$work/$dir.out/$(basename "$wav" .wav)" --coding runs >/dev/null
  done
  "$tool" archive pack -o "$out/${kind##*:}.tvn" "$work/$dir.out"/* >/dev/null
done

# Voices: Ogg Vorbis in voice archive 1.
mkdir -p "$work/ogg"
for wav in "$work"/src/voice/*.wav; do
  "$tool" sound encode-voice "$wav" -o "$work/ogg/$(basename "$wav" .wav)" >/dev/null
done
"$tool" archive pack -o "$out/qz_ogg1.tvn" "$work"/ogg/* >/dev/null

# Movies: each folder of frames with its sound track, coded as the options file says,
# in the animation archive.
mkdir -p "$work/anim"
for opts in "$work"/src/movies/*.opts; do
  name=$(basename "$opts" .opts)
  "$tool" sound encode "$work/src/movies/$name.wav" -o "$work/$name.wady" --coding delta >/dev/null
  # shellcheck disable=SC2046
  "$tool" movie encode "$work/src/movies/$name"/f*.png -o "$work/anim/$name" \
    --sound "$work/$name.wady" $(cat "$opts") >/dev/null
done
"$tool" archive pack -o "$out/qz_anim.tvn" "$work"/anim/* >/dev/null

# The English translation pack: its PO files and manifest, the Latin face it names (from
# fonts-dejavu-core), and the hash of this build's script archive. Extracting over the
# copy keeps every translation and follows lines that moved; a changed line turns fuzzy,
# which the pack's lint test reports.
font=/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf
if [ ! -f "$font" ]; then
  echo "build-demo: $font is missing (install fonts-dejavu-core)" >&2
  exit 1
fi
rm -rf "$out/tl/en"
mkdir -p "$out/tl"
cp -r "$src/tl/en" "$out/tl/en"
cp "$font" "$out/tl/en/"
"$tool" tl extract "$out" "$out/tl/en" >/dev/null
