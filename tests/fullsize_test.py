#!/usr/bin/env python3
"""A small version of the full-size game plays headless from "main" to its ending and
back to the title with no warning; each kind of damage gives one warning per damaged
entry, and the story still reaches its ending.

usage: fullsize_test.py TORVAN TORVAN_TOOL"""
import json
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

TORVAN, TOOL = sys.argv[1], sys.argv[2]


def play(game, work):
    events = work / "none.events"
    events.write_text("")
    final = work / "final.json"
    r = subprocess.run([TORVAN, "--headless", "--autoplay", "--events", str(events), "--game", str(game),
                        "--save-dir", str(work / "save"), "--settings", str(work / "HOLVA.ini"),
                        "--final-state", str(final)], capture_output=True, text=True, timeout=300)
    warnings = [line for line in r.stderr.splitlines() if "warning" in line]
    return r.returncode, json.loads(final.read_text()), warnings


class FullSizeGame(unittest.TestCase):
    def make(self, work, *extra):
        game = work / "game"
        r = subprocess.run([TOOL, "game", "fullsize", "-o", str(game), "--scenarios", "6", "--pages", "6",
                            "--seed", "7", *extra], capture_output=True, text=True, timeout=300)
        self.assertEqual(r.returncode, 0, r.stderr)
        damaged = [line.split("\t")[2] for line in r.stdout.splitlines() if line.startswith("damaged\t")]
        return game, damaged

    def test_plays_to_its_ending(self):
        for damage in ["", "truncated-voice", "index-past-end", "picture-size"]:
            with self.subTest(damage=damage or "none"), tempfile.TemporaryDirectory() as tmp:
                work = Path(tmp)
                game, damaged = self.make(work, *(["--damage", damage] if damage else []))
                self.assertEqual(bool(damaged), bool(damage))
                code, final, warnings = play(game, work)
                self.assertEqual(code, 0)
                self.assertEqual(final.get("autoplayEnd"), "title", final["scenario"])
                # Every chapter was passed through: the first item of each choice calls
                # a side scene and comes back.
                self.assertEqual(len(final["choicesTaken"]), 6 - 2 - 1)
                self.assertEqual(len(warnings), len(damaged), "\n".join(warnings))
                for name in damaged:
                    self.assertEqual(sum(name in w for w in warnings), 1, (name, warnings))

    def test_same_seed_same_game(self):
        with tempfile.TemporaryDirectory() as a, tempfile.TemporaryDirectory() as b:
            one, _ = self.make(Path(a))
            two, _ = self.make(Path(b))
            for f in sorted(one.iterdir()):
                self.assertEqual(f.read_bytes(), (two / f.name).read_bytes(), f.name)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
