#!/usr/bin/env bash
# Lays out the browser page in OUT: the page's own files, the ZIP library it reads games
# and saves with (fflate, from npm, pinned by web/package-lock.json) and the demo game
# built natively by `make demo`, with the list of its files the page fetches.
#   scripts/web-page.sh OUT DEMO_DIR
set -euo pipefail
out=$1
demo=$2
here=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -f "$here/web/node_modules/fflate/umd/index.js" ]; then
  (cd "$here/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
mkdir -p "$out/vendor"
cp "$here/web/index.html" "$here/web/page.js" "$here/web/page.css" "$out/"
cp "$here/web/node_modules/fflate/umd/index.js" "$out/vendor/fflate.js"
cp "$here/web/node_modules/fflate/LICENSE" "$out/vendor/fflate.LICENSE"

if [ ! -f "$demo/qz_data.tvn" ]; then
  echo "web-page: no demo in $demo (run 'make demo' first); the page is built without it" >&2
  exit 0
fi
rm -rf "$out/demo"
mkdir -p "$out/demo"
(cd "$demo" && find . -type f ! -name '.built' -printf '%P\n' | LC_ALL=C sort) > "$out/demo.list"
while IFS= read -r f; do
  mkdir -p "$out/demo/$(dirname "$f")"
  cp "$demo/$f" "$out/demo/$f"
done < "$out/demo.list"
python3 -c 'import json,sys; print(json.dumps([l.rstrip("\n") for l in open(sys.argv[1]) if l.strip()]))' \
  "$out/demo.list" > "$out/demo/files.json"
rm "$out/demo.list"
