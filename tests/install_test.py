#!/usr/bin/env python3
"""Installs the build tree into a temporary prefix and uses it as a player would.

usage: install_test.py CMAKE BUILD_DIR VERSION
Checks the installed tree (programs, manual pages, desktop entry, icons, demo game),
that the manual pages render without warnings and name every option the programs
offer, and that the installed player started in a folder without a game plays the
installed demo to its end.
"""
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

CMAKE, BUILD, VERSION = sys.argv[1:4]


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=300, **kw)


class Installed(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="torvan-install-")
        cls.prefix = os.path.join(cls.tmp, "prefix")
        r = run([CMAKE, "--install", BUILD, "--prefix", cls.prefix])
        if r.returncode != 0:
            raise AssertionError("cmake --install failed:\n" + r.stdout + r.stderr)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, ignore_errors=True)

    def path(self, *parts):
        return os.path.join(self.prefix, *parts)

    def test_tree_holds_programs_pages_entry_icons_and_demo(self):
        for f in ("bin/torvan", "bin/torvan-tool"):
            self.assertTrue(os.access(self.path(f), os.X_OK), f)
        for f in ("share/man/man6/torvan.6", "share/man/man1/torvan-tool.1",
                  "share/applications/torvan.desktop", "share/torvan/demo/qz_data.tvn",
                  "share/torvan/demo/panic.bmp"):
            self.assertTrue(os.path.isfile(self.path(f)), f)
        # Only the game's files: the build tree's own files stay behind.
        self.assertEqual([f for f in os.listdir(self.path("share/torvan/demo"))
                          if not f.endswith(".tvn") and f not in ("panic.bmp", "tl")], [])
        # The English translation pack, with its font.
        for f in ("pack.json", "main.po", "system.po", "DejaVuSerif.ttf"):
            self.assertTrue(os.path.isfile(self.path("share/torvan/demo/tl/en/" + f)), f)

        r = run(["desktop-file-validate", self.path("share/applications/torvan.desktop")])
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertEqual(r.stdout + r.stderr, "")

        for size in (48, 256):
            icon = self.path("share/icons/hicolor/%dx%d/apps/torvan.png" % (size, size))
            with open(icon, "rb") as f:
                head = f.read(26)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n", icon)
            w, h, depth, colour = struct.unpack(">IIBB", head[16:26])
            self.assertEqual((w, h, depth, colour), (size, size, 8, 6), icon)  # RGBA

    def test_manual_pages_render_cleanly_and_cover_every_option(self):
        pages = {"torvan": self.path("share/man/man6/torvan.6"),
                 "torvan-tool": self.path("share/man/man1/torvan-tool.1")}
        text = {}
        for name, page in pages.items():
            r = run(["man", "--warnings", "-l", page],
                    env=dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat"))
            self.assertEqual(r.returncode, 0, r.stderr)
            self.assertEqual(r.stderr, "", name)
            self.assertIn("NAME", r.stdout)
            self.assertIn("torvan " + VERSION, r.stdout)
            text[name] = r.stdout

        player_help = run([self.path("bin/torvan"), "--help"])
        self.assertEqual(player_help.returncode, 0)
        options = set(re.findall(r"^\s+(--[a-z-]+)", player_help.stdout, re.M))
        self.assertIn("--version", options)
        missing = sorted(o for o in options if o not in text["torvan"])
        self.assertEqual(missing, [], "options of torvan --help missing from torvan(6)")

        tool_help = run([self.path("bin/torvan-tool"), "--help"])
        self.assertEqual(tool_help.returncode, 0)
        commands = re.findall(r"^  ([a-z]+) ", tool_help.stdout, re.M)
        self.assertTrue(commands)
        for command in commands:
            sub = run([self.path("bin/torvan-tool"), command, "--help"])
            for word in re.findall(r"^  ([a-z-]+) ", sub.stdout, re.M):
                self.assertIn(command + " " + word, text["torvan-tool"])

    def test_version(self):
        for program in ("torvan", "torvan-tool"):
            r = run([self.path("bin", program), "--version"])
            self.assertEqual((r.returncode, r.stdout), (0, program + " " + VERSION + "\n"))

    def test_player_without_a_game_plays_the_installed_demo(self):
        home = os.path.join(self.tmp, "home")
        empty = os.path.join(self.tmp, "nothing-here")
        os.makedirs(empty, exist_ok=True)
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"))
        state = os.path.join(self.tmp, "final.json")
        r = run([self.path("bin/torvan"), "--headless", "--autoplay", "--seed", "1",
                 "--final-state", state], cwd=empty, env=env)
        self.assertEqual(r.returncode, 0, r.stderr)
        demo = os.path.realpath(self.path("share/torvan/demo"))
        self.assertEqual(r.stderr,
                         "torvan: no game in the current folder; playing the demo in %s\n" % demo)
        with open(state, encoding="utf-8") as f:
            dump = json.load(f)
        self.assertEqual(dump["messages"], [])
        scenario = dump["scenario"]
        self.assertEqual((scenario["current"], scenario["depth"]), ("STITLE", 0))
        self.assertEqual(dump["autoplayEnd"], "title", "the demo did not play to its end")
        # Saves of the demo go where the player keeps a game's data.
        self.assertTrue(os.path.isfile(os.path.join(home, "data", "torvan", "demo", "kaiso.dat")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
