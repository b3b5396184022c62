#!/usr/bin/env bash
# Lays out the browser page in OUT: the page's own files, the ZIP library it reads games
# and saves with (fflate, from npm, pinned by web/package-lock.json), the Japanese fonts
# the message window draws with (Debian's IPA fonts, the ones the desktop player finds
# first, at the same paths under the fonts' folder) and the demo game built natively by
# `make demo`, each with the list of its files the page fetches.
#   scripts/web-page.sh OUT DEMO_DIR
set -euo pipefail
mkdir -p "$1"
out=$(cd "$1" && pwd)
demo=$2
here=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -f "$here/web/node_modules/fflate/umd/index.js" ]; then
  (cd "$here/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
mkdir -p "$out/vendor"
cp "$here/web/index.html" "$here/web/page.js" "$here/web/page.css" "$out/"
cp "$here/web/node_modules/fflate/umd/index.js" "$out/vendor/fflate.js"
cp "$here/web/node_modules/fflate/LICENSE" "$out/vendor/fflate.LICENSE"

# Writes DIR/files.json: every file under DIR, by its path there.
list_files() {
  (cd "$1" && find . -type f ! -name '.built' ! -name 'files.json' -printf '%P\n' | LC_ALL=C sort) |
    python3 -c 'import json,sys; print(json.dumps([l.rstrip("\n") for l in sys.stdin if l.strip()]))' \
      > "$1/files.json"
}

rm -rf "$out/fonts"
for family in ipafont-gothic ipafont-mincho; do
  src=/usr/share/fonts/opentype/$family
  if [ -d "$src" ]; then
    mkdir -p "$out/fonts/opentype/$family"
    # The fixed-pitch faces only: the message window's grid draws with these, and the
    # proportional ones would double what every first visit downloads.
    cp "$src"/ipa[gm].ttf "$out/fonts/opentype/$family/"
  fi
done
if [ -f /usr/share/doc/fonts-ipafont-gothic/copyright ]; then
  cp /usr/share/doc/fonts-ipafont-gothic/copyright "$out/vendor/ipafont.copyright"
fi
mkdir -p "$out/fonts"
list_files "$out/fonts"

if [ ! -f "$demo/qz_data.tvn" ]; then
  echo "web-page: no demo in $demo (run 'make demo' first); the page is built without it" >&2
  exit 0
fi
rm -rf "$out/demo"
mkdir -p "$out/demo"
# The game's own files, without what CMake keeps in the same folder, and its translation
# packs (tl/<language>/, each with the font it names).
(cd "$demo" && find . -maxdepth 1 -type f ! -name '.*' ! -name '*.cmake' -exec cp {} "$out/demo/" \;)
if [ -d "$demo/tl" ]; then
  cp -r "$demo/tl" "$out/demo/"
fi
list_files "$out/demo"
