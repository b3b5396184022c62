#!/usr/bin/env bash
# The soak: the demo played for a long stretch while resident memory is sampled.
#
#   scripts/soak.sh [--hours H] [BUILD_DIR]
#       headless, on the virtual clock: H hours of story (default 8) in one process
#       (build/bin/torvan_soak: auto mode, random choices, back through the title, quick
#       saves and loads, the backlog, settings, save and load lists); a few minutes of
#       wall time.
#   scripts/soak.sh --desktop MINUTES [BUILD_DIR]
#       the desktop player under Xvfb for MINUTES of real time, driven by clicks and keys
#       through xdotool (pages, choices, the backlog, quick save, skip, the menu), its
#       resident memory sampled every ten seconds.
#
# Each prints its samples and a closing line with the memory at the first page, at the
# end and at the peak. Nothing passes or fails here; the short headless version is the
# ctest "soak_short", which does fail past its bound.
set -euo pipefail
hours=8
minutes=
while [ $# -gt 0 ]; do
  case $1 in
    --hours) hours=$2; shift 2 ;;
    --desktop) minutes=$2; shift 2 ;;
    *) break ;;
  esac
done
build=$(cd "${1:-build}" && pwd)
demo=$build/demo

if [ -z "$minutes" ]; then
  exec "$build/bin/torvan_soak" --game "$demo" --hours "$hours"
fi

if [ -z "${DISPLAY:-}" ]; then
  exec "$(dirname "$0")/with-xvfb.sh" bash "$0" --desktop "$minutes" "$build"
fi
command -v xdotool >/dev/null || { echo "soak: xdotool is needed (scripts/install-deps.sh)"; exit 2; }
work=$(mktemp -d)
"$build/bin/torvan" --game "$demo" --save-dir "$work/save" --settings "$work/HOLVA.ini" \
  2>"$work/stderr" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

kb() { awk -v k="$1:" '$1 == k { print $2 }' "/proc/$pid/status"; }
window=
for _ in $(seq 50); do
  window=$(xdotool search --pid "$pid" --onlyvisible 2>/dev/null | tail -1 || true)
  [ -n "$window" ] && break
  sleep 0.2
done
[ -n "$window" ] || { echo "soak: the player's window did not show"; exit 1; }
# The name question first, then the first page.
sleep 2
xdotool key --window "$window" Return
sleep 3
first=$(kb VmRSS)
echo -e "seconds\tresident_mb"
start=$(date +%s)
end=$((start + minutes * 60))
n=0
last_sample=0
while [ "$(date +%s)" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
  n=$((n + 1))
  # Mostly reading: a click in the middle of the scene moves on (and takes a choice
  # that stands there); now and then something else a reader does.
  xdotool mousemove --window "$window" $((300 + RANDOM % 200)) $((250 + RANDOM % 150)) click 1 \
    2>/dev/null || true
  case $((n % 97)) in
    11) xdotool key --window "$window" q 2>/dev/null || true ;;            # quick save
    23) xdotool click 4 2>/dev/null || true; sleep 1
        xdotool click 3 2>/dev/null || true ;;                           # the backlog
    37) xdotool keydown --window "$window" ctrl 2>/dev/null || true; sleep 2
        xdotool keyup --window "$window" ctrl 2>/dev/null || true ;;     # skip a while
    51) xdotool click 3 2>/dev/null || true; sleep 1
        xdotool key --window "$window" Escape 2>/dev/null || true ;;     # the menu
    73) xdotool key --window "$window" Return 2>/dev/null || true ;;     # a box's OK
  esac
  sleep 0.7
  now=$(date +%s)
  if [ $((now - last_sample)) -ge 10 ]; then
    last_sample=$now
    echo -e "$((now - start))\t$(awk -v k="$(kb VmRSS)" 'BEGIN { printf "%.1f", k / 1024 }')"
  fi
done
kill -0 "$pid" 2>/dev/null || { echo "soak: the player ended early:"; cat "$work/stderr"; exit 1; }
last=$(kb VmRSS)
peak=$(kb VmHWM)
awk -v f="$first" -v l="$last" -v p="$peak" -v m="$minutes" 'BEGIN {
  printf "soak: %d minutes on the desktop; resident memory at the first page %.1f MB, at the end %.1f MB (%+.1f MB), peak %.1f MB (%+.1f MB)\n",
    m, f / 1024, l / 1024, (l - f) / 1024, p / 1024, (p - f) / 1024 }'
echo "soak: $(grep -c warning "$work/stderr" || true) warning(s) on stderr"
grep warning "$work/stderr" | head -5 || true
