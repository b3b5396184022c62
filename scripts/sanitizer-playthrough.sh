#!/usr/bin/env bash
# Plays the whole demo headless in autoplay with the player built under ASan and UBSan
# (build-fuzz/bin/torvan, beside the fuzz targets), once per events file in
# demo/playthrough/. Fails on a sanitizer report, on any line on stderr (the demo is
# well-formed: the engine has nothing to warn about), on a run that does not reach the
# end of the story, and on an item of a choice that no run took.
set -euo pipefail
cd "$(dirname "$0")/.."
player=build-fuzz/bin/torvan
game=build/demo
if [ ! -f "$game/qz_data.tvn" ]; then
  echo "sanitizer-playthrough: no demo in $game; build it first (make demo)" >&2
  exit 1
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target torvan >/dev/null
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan-suppressions.txt:print_suppressions=0

out=build-fuzz/playthrough
rm -rf "$out"
mkdir -p "$out"
status=0
for events in demo/playthrough/*.events; do
  name=$(basename "$events" .events)
  run="$out/$name"
  mkdir -p "$run"
  code=0
  "$player" --headless --autoplay --events "$events" --game "$game" --seed 1 \
    --save-dir "$run/save" --settings "$run/HOLVA.ini" --final-state "$run/final.json" \
    --screenshot-dir "$run" 2>"$run/stderr.txt" || code=$?
  if [ "$code" -ne 0 ] || [ -s "$run/stderr.txt" ]; then
    head -n 60 "$run/stderr.txt" >&2
    echo "sanitizer-playthrough: $name FAILED (exit code $code; output in $run/)" >&2
    status=1
  else
    echo "sanitizer-playthrough: $name clean ($(ls "$run"/page-*.png 2>/dev/null | wc -l) pages)"
  fi
done
[ $status -eq 0 ] || exit $status

# Every run reads to the end, and together they take every item of every choice met.
python3 - "$out" <<'PY'
import glob, json, os, sys
runs = sorted(glob.glob(os.path.join(sys.argv[1], "*", "final.json")))
seen = {}
bad = []
for path in runs:
    name = os.path.basename(os.path.dirname(path))
    dump = json.load(open(path, encoding="utf-8"))
    sc = dump["scenario"]
    if sc["depth"] != 0 or sc["pc"] != sc["size"] or dump["messages"]:
        bad.append("%s stopped at %s:%d of %d" % (name, sc["current"], sc["pc"], sc["size"]))
    for t in dump.get("choicesTaken", []):
        key = (t["scenario"], t["offset"])
        count, items = seen.get(key, (t["count"], set()))
        items.add(t["item"])
        seen[key] = (max(count, t["count"]), items)
for (scenario, offset), (count, items) in sorted(seen.items()):
    missing = sorted(set(range(1, count + 1)) - items)
    if missing:
        bad.append("the choice in %s at %d: no run took item(s) %s; add a demo/playthrough "
                   "file with 'choose' lines for them" % (scenario, offset, missing))
if not seen:
    bad.append("no run took any choice")
for line in bad:
    print("sanitizer-playthrough: " + line, file=sys.stderr)
if bad:
    sys.exit(1)
print("sanitizer-playthrough: %d runs, every item of %d choices taken" % (len(runs), len(seen)))
PY
