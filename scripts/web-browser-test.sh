#!/usr/bin/env bash
# The page in headless Chromium against the native player (web/test/browser-test.mjs), and
# over several visits (web/test/browser-visits.mjs), and the demo's English pack in it
# (web/test/language-test.mjs).
# Needs `make demo` (build/) and `make web` (build-web/page). With --performance it writes
# the measured start-up and memory into docs/performance.md.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
perf=()
if [ "${1:-}" = "--performance" ]; then
  perf=(--performance "$here/docs/performance.md")
  shift
fi
page=${1:-$here/build-web/page}
if [ ! -f "$page/torvan-web.js" ]; then
  echo "web-browser-test: no page in $page (run 'make web')" >&2
  exit 1
fi
# The demo comes from the native build, which `make web` may have run before: lay the page
# out again with it (a copy of a few files).
bash "$here/scripts/web-page.sh" "$page" "$here/build/demo"
if [ ! -d "$here/web/node_modules/playwright-core" ]; then
  (cd "$here/web" && npm ci --no-audit --no-fund --loglevel=error)
fi
status=0
node "$here/web/test/browser-test.mjs" "$page" "$here/build/bin/torvan" "$here/build/demo" "${perf[@]}" || status=1
# Touch, sound, saves imported and the game remembered, over several visits.
node "$here/web/test/browser-visits.mjs" "$page" "$here/build/bin/torvan" "$here/build/demo" || status=1
# The demo's English pack picked from the menu, and a damaged PO file.
node "$here/web/test/language-test.mjs" "$page" || status=1
exit $status
