#!/usr/bin/env bash
# Plays the whole demo headless in autoplay with the player built under ASan and UBSan
# (build-fuzz/bin/torvan, beside the fuzz targets), once per events file in
# demo/playthrough/. Fails on a sanitizer report, on any line on stderr (the demo is
# well-formed: the engine has nothing to warn about), on a run that does not play the
# story to its end and back to the title's menu, on an item of a choice that no run took,
# and on a scene of the recollection list that no run reached.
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

# Every run reads to the end, where the story marks the game cleared and goes back to the
# title; autoplay stops at the title's menu (its first item would only start the story
# again). Together the runs take every item of every choice met and reach every scene of
# the recollection list.
python3 - "$out" demo/scripts/sys_flashbak.txt <<'PY'
import glob, json, os, sys
runs = sorted(glob.glob(os.path.join(sys.argv[1], "*", "final.json")))
seen = {}
unlocked = set()
bad = []
for path in runs:
    name = os.path.basename(os.path.dirname(path))
    dump = json.load(open(path, encoding="utf-8"))
    sc = dump["scenario"]
    at_title = (dump.get("autoplayEnd") == "title" and sc["current"] == "STITLE"
                and sc["depth"] == 0 and dump["choiceState"] != 0)
    if not at_title or dump["messages"]:
        bad.append("%s did not come back to the title's menu: autoplay ended (%s) at %s:%d of %d, "
                   "call depth %d" % (name, dump.get("autoplayEnd", "-"), sc["current"], sc["pc"],
                                      sc["size"], sc["depth"]))
    unlocked.update(dump["global"]["scenesUnlocked"])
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
# A scene line of the list is "name,scenario"; its flag is its line number from 0.
with open(sys.argv[2], encoding="utf-8") as f:
    lines = f.read().split("\n")
scenes = []
for n, line in enumerate(lines):
    if line.startswith(":END"):
        break
    if line and line[0] not in ":*;" and "," in line:
        scenes.append((n, line))
for n, line in scenes:
    if n not in unlocked:
        bad.append("no run reached the scene '%s' of the recollection list" % line)
if not scenes:
    bad.append("the recollection list has no scenes")
for line in bad:
    print("sanitizer-playthrough: " + line, file=sys.stderr)
if bad:
    sys.exit(1)
print("sanitizer-playthrough: %d runs back at the title, every item of %d choices taken, "
      "all %d scenes reached" % (len(runs), len(seen), len(scenes)))
PY
