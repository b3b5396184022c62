#!/usr/bin/env python3
"""The reference pages under docs/ name what the programs have, no more and no less.

usage: docs_test.py TORVAN TORVAN_TOOL DEMO_DIR

Where each list lives, in the pages and in the programs:
  - the player's options: the table headed "| option | meaning |" in docs/playing.md,
    against `torvan --help` (src/app/main.cpp);
  - the state dump's keys: the table headed "| key | what it holds |" in docs/headless.md
    (first column top-level keys, backquoted names in the second keys inside them),
    against real dumps of the demo played headless (src/core/*_dump.cpp);
  - the dialogs' control names: the names in double quotes in docs/dialogs.md, against
    the controls of real dumps with each dialog open that the demo reaches without the
    recollection screen (src/dialogs/, src/save/, src/modes/); the settings' table
    (headed "| page | controls ...") names nothing the settings dialog lacks;
  - torvan-tool's commands and subcommands: the table headed "| command | what it does |"
    in docs/tools.md, against `torvan-tool --help` and `torvan-tool COMMAND --help`
    (the command table in tools/main.cpp, each command's usage text in tools/);
  - the pages themselves: every page under docs/ is linked from the README, and every
    relative link of the README and the pages leads to a file.
The events file's commands are checked against the parser's own tables by
tests/docs_events_test.cpp.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DOCS = os.path.join(ROOT, "docs")
TORVAN, TOOL, DEMO = map(os.path.abspath, sys.argv[1:4]) if len(sys.argv) >= 4 else (None, None, None)


def page(name):
    with open(os.path.join(DOCS, name), encoding="utf-8") as f:
        return f.read()


def table(text, header):
    """The rows (lists of cells) of the table whose header row is `header`."""
    lines = text.split("\n")
    for i, line in enumerate(lines):
        if line.strip() == header:
            rows = []
            for row in lines[i + 2 :]:
                if not row.startswith("|"):
                    break
                cells = re.split(r"(?<!\\)\|", row.strip())[1:-1]
                rows.append([c.strip() for c in cells])
            return rows
    raise AssertionError(f"no table headed {header!r}")


def quoted(cell):
    return re.findall(r"`([^`]+)`", cell)


def difference(documented, actual):
    """What the page lacks and what it names that the program lacks, as one message."""
    missing, extra = sorted(set(actual) - set(documented)), sorted(set(documented) - set(actual))
    out = []
    if missing:
        out.append("not in the page: " + ", ".join(map(str, missing)))
    if extra:
        out.append("not in the program: " + ", ".join(map(str, extra)))
    return "; ".join(out)


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=120, **kw)


# --- the lists in the pages -------------------------------------------------------------


def documented_options(text):
    return {q.split()[0] for row in table(text, "| option | meaning |") for q in quoted(row[0])}


def documented_tool_commands(text):
    return {
        tuple(q.split()[:2]) for row in table(text, "| command | what it does |") for q in quoted(row[0])
    }


def documented_dump(text):
    """{top-level key: set of keys named inside it} from the dump's table."""
    out = {}
    for row in table(text, "| key | what it holds |"):
        inner = set(quoted(row[1]))
        for key in quoted(row[0]):
            out[key] = inner
    return out


# --- the lists in the programs ----------------------------------------------------------


def program_options(help_text):
    return set(re.findall(r"^\s+(--[a-z][a-z-]*)", help_text, re.M))


def listed_after(help_text, heading):
    """The words that start the two-space-indented lines of a --help section."""
    section = help_text.split(heading + "\n", 1)[1].split("\n\n", 1)[0]
    return re.findall(r"^  ([a-z][a-z-]*)", section, re.M)


def keys_inside(value):
    if isinstance(value, dict):
        out = set(value)
        for v in value.values():
            out |= keys_inside(v)
        return out
    if isinstance(value, list):
        return set().union(*map(keys_inside, value)) if value else set()
    return set()


# A short run that leaves a dump with each kind of dialog open (the name entry the demo
# asks first, the settings, the save/load list), then one played through to the title
# in autoplay, which adds the keys of choices taken and of autoplay's end.
EVENTS = """\
until-idle
state name.json
dialog press ＯＫ
until-idle
menu 設定
state config.json
dialog key esc
until-idle
key l
wait 2000
state savelist.json
dialog key esc
click 400 300 right
menu シーン設定
state scenes.json
dialog key esc
"""


def demo_dumps(tmp):
    dumps = []
    common = [TORVAN, "--headless", "--game", DEMO, "--seed", "1",
              "--save-dir", os.path.join(tmp, "save"), "--settings", os.path.join(tmp, "s.ini")]
    events = os.path.join(tmp, "dumps.events")
    with open(events, "w", encoding="utf-8") as f:
        f.write(EVENTS)
    r = run(common + ["--events", events, "--final-state", "end.json"], cwd=tmp)
    assert r.returncode == 0, r.stderr
    r = run(common + ["--autoplay", "--final-state", "autoplay.json"], cwd=tmp)
    assert r.returncode == 0, r.stderr
    for name in ["name", "config", "savelist", "scenes", "end", "autoplay"]:
        with open(os.path.join(tmp, name + ".json"), encoding="utf-8") as f:
            dumps.append(json.load(f))
    kinds = {(d["dialog"] or {}).get("kind") for d in dumps}
    assert {"name", "config", "savelist", "scenes"} <= kinds, f"the run opened only {kinds}"
    return dumps


def control_problems(text, dumps):
    """Controls one acts on that the dialogs page does not name, and names in the settings'
    table that are no control, item, box or page of the settings dialog."""
    named = set(re.findall(r'"([^"]+)"', text))
    problems = []
    for d in dumps:
        dialog = d.get("dialog")
        if not dialog:
            continue
        controls = dialog["controls"]
        unnamed = sorted(n for n, c in controls.items() if c["kind"] != "label" and n not in named)
        if unnamed:
            problems.append(f"{dialog['kind']}: not in the page: {', '.join(unnamed)}")
        if dialog["kind"] == "config":
            known = set(controls) | set(dialog["pages"])
            known |= {n.split("/")[0] for n in controls if "/" in n}
            for c in controls.values():
                known |= set(c.get("items") or [])
            rows = table(text, "| page | controls (the names the events file and the state dump use) |")
            listed = {q for row in rows for cell in row for q in re.findall(r'"([^"]+)"', cell)}
            if listed - known:
                problems.append(f"config: not in the program: {', '.join(sorted(listed - known))}")
    return "; ".join(problems)


def dump_problems(documented, dumps):
    top = set().union(*(set(d) for d in dumps))
    problems = [difference(documented, top)] if difference(documented, top) else []
    for key, inner in sorted(documented.items()):
        found = set().union(*(keys_inside(d.get(key)) for d in dumps))
        absent = sorted(inner - found)
        if absent:
            problems.append(f"`{key}` holds no {', '.join(absent)}")
    return "; ".join(problems)


@unittest.skipUnless(TORVAN, "usage: docs_test.py TORVAN TORVAN_TOOL DEMO_DIR")
class PagesMatchPrograms(unittest.TestCase):
    def test_options(self):
        r = run([TORVAN, "--help"])
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(difference(documented_options(page("playing.md")), program_options(r.stdout)), "")

    def test_tool_commands(self):
        r = run([TOOL, "--help"])
        self.assertEqual(r.returncode, 0, r.stderr)
        actual = set()
        for command in listed_after(r.stdout, "commands:"):
            sub = run([TOOL, command, "--help"])
            self.assertEqual(sub.returncode, 0, sub.stderr)
            actual |= {(command, s) for s in listed_after(sub.stdout, "subcommands:")}
        self.assertGreater(len(actual), 10)  # the help texts were read at all
        self.assertEqual(difference(documented_tool_commands(page("tools.md")), actual), "")

    def test_dump_keys(self):
        self.assertTrue(os.path.isfile(os.path.join(DEMO, "qz_data.tvn")), f"no demo in {DEMO}: make demo")
        with tempfile.TemporaryDirectory() as tmp:
            dumps = demo_dumps(tmp)
        self.assertEqual(dump_problems(documented_dump(page("headless.md")), dumps), "")
        self.assertEqual(control_problems(page("dialogs.md"), dumps), "")


def headings(text):
    """The anchors a Markdown renderer gives the page's headings."""
    titles = re.findall(r"^#+ (.*)$", text, re.M)
    return {re.sub(r"[^\w\- ]", "", t.lower()).replace(" ", "-") for t in titles}


class PagesAreLinked(unittest.TestCase):
    def test_every_page_is_linked_and_every_link_leads_somewhere(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        pages = sorted(n for n in os.listdir(DOCS) if n.endswith(".md"))
        for name in pages:
            self.assertIn(f"](docs/{name}", readme, f"the README does not link docs/{name}")
        for where, text in [("README.md", readme)] + [(f"docs/{n}", page(n)) for n in pages]:
            base = os.path.dirname(os.path.join(ROOT, where))
            for target, anchor in re.findall(r"\]\(([^)#:]+)(?:#([^)]*))?\)", text):
                path = os.path.join(base, target)
                self.assertTrue(os.path.exists(path), f"{where} links {target}")
                if anchor:
                    with open(path, encoding="utf-8") as f:
                        self.assertIn(anchor, headings(f.read()), f"{where} links {target}#{anchor}")


class TheCheckCatchesDrift(unittest.TestCase):
    """A page that misses a name, or names one too many, is reported with the name."""

    PAGE = "| option | meaning |\n|---|---|\n| `--game DIR` | x |\n| `--fullscreen`, `--windowed` | y |\n"

    def test_lists(self):
        cases = [
            ({"--game", "--fullscreen", "--windowed"}, ""),
            ({"--game", "--fullscreen", "--windowed", "--seed"}, "not in the page: --seed"),
            ({"--game", "--fullscreen"}, "not in the program: --windowed"),
        ]
        for actual, message in cases:
            self.assertEqual(difference(documented_options(self.PAGE), actual), message)

    def test_dump_keys_inside(self):
        text = "| key | what it holds |\n|---|---|\n| `log` | the log (`lines`, `count`) |\n"
        self.assertEqual(dump_problems(documented_dump(text), [{"log": {"lines": [], "count": 0}}]), "")
        self.assertEqual(dump_problems(documented_dump(text), [{"log": {"lines": []}}]), "`log` holds no count")
        self.assertEqual(dump_problems(documented_dump(text), [{"log": {"lines": [], "count": 0}, "page": {}}]),
                         "not in the page: page")

    def test_help_sections(self):
        text = "usage: x\n\nsubcommands:\n  list FILE      one line\n  pack -o OUT FILE...\n" \
               "                 build\n\n'x --help' explains\n"
        self.assertEqual(listed_after(text, "subcommands:"), ["list", "pack"])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
