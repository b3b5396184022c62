#!/usr/bin/env bash
# Builds every fuzz target with clang under ASan and UBSan (and the headless player for
# the sanitizer playthrough), checks that each target's well-formed seeds reach its
# parser cleanly, replays the kept crash inputs and fuzzes each target for FUZZ_SECONDS
# (default 20). FUZZ_TARGETS="click_map scenario" limits the run to those targets.
# An input that fails is written into fuzz/corpus/<target>/, where it stays as a
# regression case once committed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-20}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan-suppressions.txt
status=0

seed_filter=()
if [ -n "${FUZZ_TARGETS:-}" ]; then
  seed_filter=(-R "^seeds_($(echo "$FUZZ_TARGETS" | tr ' ' '|'))\$")
fi
if ! ctest --test-dir build-fuzz --output-on-failure -j2 "${seed_filter[@]}" >build-fuzz/seeds.log 2>&1; then
  grep -E "Running:|seed check|Failed|\*\*\*" build-fuzz/seeds.log | tail -n 40
  echo "fuzz-smoke: well-formed seeds did not pass their parser cleanly (fuzz/README.md)" >&2
  status=1
fi

for bin in build-fuzz/bin/fuzz_*; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  name=${name#fuzz_}
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $name "* ]]; then continue; fi
  kept="fuzz/corpus/$name"
  work="build-fuzz/corpus/$name"
  mkdir -p "$work" "$kept"
  # The first folder takes what the campaign finds; the seeds and kept inputs stay as
  # they are.
  dirs=("$work" "fuzz/seeds/$name" "$kept")
  echo "fuzz-smoke: $name for ${seconds}s"
  if ! "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
      -artifact_prefix="$kept/" "${dirs[@]}" >"build-fuzz/$name.log" 2>&1; then
    tail -n 40 "build-fuzz/$name.log"
    kept_as=$(grep -o "Test unit written to [^ ]*" "build-fuzz/$name.log" | tail -n 1 | cut -d' ' -f5)
    echo "fuzz-smoke: $name FAILED; the input is kept as ${kept_as:-an artifact in $kept/}:" \
      "commit it with the fix, it replays in every smoke run" >&2
    status=1
  fi
done
if [ $status -eq 0 ]; then echo "fuzz-smoke: all targets clean"; fi
exit $status
