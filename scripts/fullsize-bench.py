#!/usr/bin/env python3
"""The player on the full-size game (make fullsize) against the demo, side by side in one
run, each started as a fresh process several times in turn (medians):

  - start-up to the first page and peak memory there, headless (the run ends at the
    first page: the name question is answered, then the story is run until it waits);
  - the same in a window under Xvfb, through the start-up benchmark;
  - skipping the whole full-size story with every line read (the global data of
    build/fullsize-read/, choices taken as they come), to its ending and back to the
    title, with the warnings it gave;
  - the same skip through the full-size game damaged each way the generator can damage it
    (a truncated voice archive, an index pointing past the end, a picture entry of the
    wrong size), each made afresh in a scratch folder: the ending, and one warning for
    each damaged entry.

Nothing passes or fails on the figures; make bench prints them.
usage: fullsize-bench.py BUILD_DIR [--runs N] [--no-window] [--no-skip] [--no-damaged]"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

FIRST_PAGE = "until-idle\ndialog key enter\nuntil-idle\n"
# Skipping that does not stop at choices, transitions cut while skipping.
SKIP_SETTINGS = "[KANOVELLA]\nBreakonSelect=0\nEFX_CUT=1\n"


def run(argv):
    """Wall seconds and peak resident kB of one run of argv, and its stderr."""
    start = time.monotonic()
    with tempfile.TemporaryFile() as err:
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=err)
        _, status, usage = os.wait4(p.pid, 0)
        took = time.monotonic() - start
        err.seek(0)
        text = err.read().decode("utf-8", "replace")
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f"fullsize-bench: {' '.join(argv)} failed:\n{text}")
    return took, usage.ru_maxrss, text


def headless(player, game, work, events, settings="", read=None, state=True):
    """One headless run; with state, the state dump it ends with (which takes the player
    some milliseconds more to write, the full-size game's read marks being in it)."""
    save = work / "save"
    shutil.rmtree(save, ignore_errors=True)
    read = read or Path(str(game) + "-read")
    if read.is_dir():
        shutil.copytree(read, save)
    (work / "HOLVA.ini").write_text(settings)
    (work / "run.events").write_text(events)
    final = work / "final.json"
    argv = [str(player), "--headless", "--events", str(work / "run.events"), "--game", str(game),
            "--save-dir", str(save), "--settings", str(work / "HOLVA.ini")]
    took, kb, err = run(argv + (["--final-state", str(final)] if state else []))
    return took, kb, err, json.loads(final.read_text()) if state else None


def startup_headless(player, demo, full, work, runs):
    times = {demo: [], full: []}
    peaks = {demo: [], full: []}
    # Each game is seen to reach its first page once; the timed runs end there without
    # writing the state dump.
    for game in (demo, full):
        if headless(player, game, work, FIRST_PAGE)[3]["waitMode"] == 0:
            raise SystemExit(f"fullsize-bench: {game} did not reach its first page")
    for _ in range(runs):
        for game in (demo, full):
            took, kb, _, _ = headless(player, game, work, FIRST_PAGE, state=False)
            times[game].append(took * 1e3)
            peaks[game].append(kb / 1024)
    t = {g: statistics.median(v) for g, v in times.items()}
    m = {g: statistics.median(v) for g, v in peaks.items()}
    print(f"Headless start-up to the first page, median of {runs} runs each:")
    print(f"  time         full size {t[full]:7.1f} ms   demo {t[demo]:7.1f} ms   ratio {t[full] / t[demo]:.2f}"
          "   (target <= 1.2)")
    print(f"  peak memory  full size {m[full]:7.1f} MB   demo {m[demo]:7.1f} MB   difference "
          f"{m[full] - m[demo]:+.1f} MB   (target <= +16)")


def startup_window(build, demo, full, runs):
    bench = build / "bin" / "torvan_startup_bench"
    if not bench.exists():
        print("Windowed start-up: no start-up benchmark in a build without the window")
        return
    xvfb = Path(__file__).resolve().parent / "with-xvfb.sh"
    figures = {}
    for game in (demo, full):
        r = subprocess.run(["bash", str(xvfb), str(bench), "--game", str(game), "--runs", str(runs)],
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise SystemExit(f"fullsize-bench: start-up benchmark failed on {game}:\n{r.stderr}")
        for line in r.stdout.splitlines():
            words = line.split()
            if line.strip().startswith("first page waits"):
                figures[(game, "page")] = float(words[3])
            elif line.strip().startswith("peak memory at first page"):
                figures[(game, "kb")] = float(words[5])
    p = {g: figures[(g, "page")] for g in (demo, full)}
    m = {g: figures[(g, "kb")] for g in (demo, full)}
    print(f"Windowed start-up under Xvfb, median of {runs} runs each:")
    print(f"  first page   full size {p[full]:7.1f} ms   demo {p[demo]:7.1f} ms   ratio {p[full] / p[demo]:.2f}"
          "   (target <= 1.2)")
    print(f"  peak memory  full size {m[full]:7.1f} MB   demo {m[demo]:7.1f} MB   difference "
          f"{m[full] - m[demo]:+.1f} MB   (target <= +16)")


def skip_to_ending(player, game, work, build, read=None):
    """Skips the whole story of game; its time, peak, warnings and whether it ended."""
    facts = dict(line.split("\t", 1) for line in (build / "fullsize.txt").read_text().splitlines())
    pages = int(facts["scenario text"].split(",")[1].split()[0])
    choices = int(facts["choices"])
    # The first item of every choice, then at the title "終了" (its third item) ends the
    # run: its time is the time to the ending. The wait leaves skipping room to spare.
    events = "until-idle\ndialog key enter\nkey ctrl down\n"
    events += "choose 1\n" * choices + "choose 3\n" + f"wait {pages * 300 + 60000}\n"
    took, kb, err, state = headless(player, game, work, events, SKIP_SETTINGS, read)
    warnings = [line for line in err.splitlines() if "warning" in line]
    ended = state["scenario"]["current"].upper() == "STITLE" and len(state.get("choicesTaken", [])) == choices + 1
    return pages, choices, took, kb, warnings, ended


def skip_story(player, full, work, build):
    pages, choices, took, kb, warnings, ended = skip_to_ending(player, full, work, build)
    print("Skipping the whole full-size story with every line read:")
    print(f"  {pages} pages, {choices} choices: {took:.1f} s ({took / pages * 1e3:.2f} ms a page), "
          f"peak memory {kb / 1024:.1f} MB, {'reached its ending' if ended else 'DID NOT reach its ending'}, "
          f"{len(warnings)} warning(s)   (target: the ending, no warning)")
    for w in warnings[:5]:
        print("    " + w)


def skip_damaged(player, full, work, build):
    print("Skipping the whole full-size story, damaged (every line read):")
    for kind in ["truncated-voice", "index-past-end", "picture-size"]:
        game = work / ("damaged-" + kind)
        made = subprocess.run([str(build / "bin" / "torvan-tool"), "game", "fullsize", "-o", str(game),
                               "--damage", kind], capture_output=True, text=True)
        if made.returncode != 0:
            raise SystemExit(f"fullsize-bench: the {kind} game was not made:\n{made.stderr}")
        damaged = [line.split("\t")[2] for line in made.stdout.splitlines() if line.startswith("damaged\t")]
        _, _, took, _, warnings, ended = skip_to_ending(player, game, work, build, Path(str(full) + "-read"))
        each_once = len(warnings) == len(damaged) and all(sum(name in w for w in warnings) == 1 for name in damaged)
        print(f"  {kind}: {len(damaged)} damaged entr{'y' if len(damaged) == 1 else 'ies'} "
              f"({', '.join(damaged)}), {took:.1f} s, {'reached its ending' if ended else 'DID NOT reach its ending'}, "
              f"{len(warnings)} warning(s){'' if each_once else ' (NOT one per damaged entry)'}   "
              f"(target: the ending, one warning per damaged entry)")
        for w in warnings[:5]:
            print("    " + w)
        shutil.rmtree(game)


def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    build = Path(args[0]).resolve()
    runs = int(args[args.index("--runs") + 1]) if "--runs" in args else 7
    player, demo, full = build / "bin" / "torvan", build / "demo", build / "fullsize"
    if not (full / "qz_data.tvn").exists():
        print("fullsize-bench: no full-size game (make fullsize)")
        return
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        startup_headless(player, demo, full, work, runs)
        if "--no-window" not in args:
            startup_window(build, demo, full, runs)
        if "--no-skip" not in args:
            skip_story(player, full, work, build)
        if "--no-damaged" not in args:
            skip_damaged(player, full, work, build)


if __name__ == "__main__":
    main()
