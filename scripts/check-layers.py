#!/usr/bin/env python3
"""Checks that the source folders include only what their floor allows.

The floors and what each folder may include are in ARCHITECTURE.md; the table below is
the same rule in a form this check reads. Every folder may include itself and the
foundation, base/, where the host interface (base/host.h) lives. The folders that own their
state (floors 1 to 3) include nothing of core/: they take their state and the host. The
folders that still hand the whole engine to their procedures (floor 4) may include the
engine object (core/engine.h) and no other header of core/. Qt belongs to the desktop shell
alone (and the player that holds it).

Usage: check-layers.py [--root DIR]   (DIR holds src/; default: this repository)
Exit code 0 when every include is allowed, 1 with one line per violation otherwise.
"""
import argparse
import os
import re
import sys

# folder -> folders of src/ it may include besides itself.
ALLOWED = {
    "base": set(),
    "archive": {"base"},
    "sound": {"base", "archive"},
    "graphics": {"base", "archive"},
    "text": {"base", "graphics", "sound"},
    "frame": {"base", "graphics", "text"},
}
BELOW_COMMANDS = set(ALLOWED)
# Floor 4 stands on everything below it. Commands open screens, save and load
# (script -> modes, save); screens run scenarios and save (modes -> script, save); a save
# captures the interpreter and shows its notice (save -> script, modes); all three show
# dialogs. Dialogs hold only their own logic and stop skip and auto (dialogs -> script).
ALLOWED["script"] = BELOW_COMMANDS | {"modes", "save", "dialogs"}
ALLOWED["modes"] = BELOW_COMMANDS | {"script", "save", "dialogs"}
ALLOWED["save"] = BELOW_COMMANDS | {"script", "modes", "dialogs"}
ALLOWED["dialogs"] = BELOW_COMMANDS | {"script"}
# The engine itself: start-up, main loop and input use every floor below, never a host.
ALLOWED["core"] = BELOW_COMMANDS | {"script", "modes", "save", "dialogs"}
CORE_LIBRARY = ALLOWED["core"] | {"core"}
ALLOWED["platform/headless"] = CORE_LIBRARY
ALLOWED["platform/gamepad"] = CORE_LIBRARY
ALLOWED["platform/web"] = CORE_LIBRARY
ALLOWED["platform/qt"] = CORE_LIBRARY | {"platform/gamepad"}
ALLOWED["app"] = CORE_LIBRARY | {"platform/headless", "platform/qt", "platform/gamepad"}
# The one header of core/ that floor 4 may include.
ENGINE_HEADERS = {"core/engine.h"}
# Folders whose procedures take their own state and the host, never the engine.
OWN_STATE = {"archive", "graphics", "sound", "text", "frame"}
# Where Qt Gui and Qt Widgets may be used, relative to the root.
QT_GUI_PLACES = ("src/platform/qt/", "tests/gui/", "bench/startup/")
# Where any of Qt may be used: the places above and the player that holds the shell. The
# core library, the headless host, the tool and the tests link none of it.
QT_PLACES = QT_GUI_PLACES + ("src/app/",)
QT_HEADER = re.compile(r"Q[A-Z][A-Za-z0-9]*")
SDL_PLACES = ("src/platform/gamepad/", "tests/")
# Trees outside src/ checked for Qt Gui and Widgets only.
OTHER_TREES = ("src", "tools", "bench", "fuzz", "tests")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE = re.compile(r"\.(cpp|h|hpp|cc)$")


def qt_gui_headers():
    """Names of every Qt Gui and Qt Widgets header installed (QImage, QWidget, ...)."""
    names = {"QtGui", "QtWidgets", "QtOpenGLWidgets"}
    for base in ("/usr/include/x86_64-linux-gnu/qt6", "/usr/include/aarch64-linux-gnu/qt6",
                 "/usr/include/qt6"):
        for module in ("QtGui", "QtWidgets", "QtOpenGLWidgets"):
            path = os.path.join(base, module)
            if os.path.isdir(path):
                names.update(os.listdir(path))
    return names


def folder_of(rel):
    """The floor folder of a path relative to src/ ("platform/qt", "graphics", ...)."""
    parts = rel.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def included_folder(name):
    parts = name.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def core_header_allowed(folder, name):
    """Whether a folder below core/ may include this header of core/."""
    if folder == "base" or folder in OWN_STATE:
        return False
    return name in ENGINE_HEADERS


def check(root):
    problems = []
    gui = qt_gui_headers()
    src = os.path.join(root, "src")
    for tree in OTHER_TREES:
        top = os.path.join(root, tree)
        for dirpath, _, files in os.walk(top):
            for f in sorted(files):
                if not SOURCE.search(f):
                    continue
                path = os.path.join(dirpath, f)
                rel_root = os.path.relpath(path, root).replace(os.sep, "/")
                rel_src = os.path.relpath(path, src).replace(os.sep, "/")
                folder = folder_of(rel_src) if tree == "src" else None
                with open(path, encoding="utf-8", errors="replace") as fh:
                    for number, line in enumerate(fh, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        kind, name = m.groups()
                        where = f"{rel_root}:{number}"
                        if kind == "<":
                            module = name.split("/")[0]
                            if (module == "SDL2" or name.startswith("SDL")) and not rel_root.startswith(
                                    SDL_PLACES):
                                problems.append(
                                    f"{where}: <{name}> is SDL, which only src/platform/gamepad "
                                    f"may use")
                                continue
                            is_gui = module in ("QtGui", "QtWidgets", "QtOpenGLWidgets") or (
                                "/" not in name and name in gui)
                            if is_gui and not rel_root.startswith(QT_GUI_PLACES):
                                problems.append(
                                    f"{where}: <{name}> is Qt Gui/Widgets, which only "
                                    f"src/platform/qt may use")
                            elif (module.startswith("Qt") or QT_HEADER.fullmatch(name)) and \
                                    not rel_root.startswith(QT_PLACES):
                                problems.append(
                                    f"{where}: <{name}> is Qt, which only the desktop shell "
                                    f"(src/platform/qt, src/app) may use")
                            continue
                        if folder is None:
                            continue
                        target = included_folder(name)
                        if target is None or target == folder:
                            continue
                        if folder not in ALLOWED:
                            problems.append(f'{where}: folder "{folder}" has no floor in the '
                                            f"layer table (scripts/check-layers.py)")
                            break
                        if target == "core" and core_header_allowed(folder, name):
                            continue
                        if target not in ALLOWED[folder]:
                            only = ""
                            if target == "core" and folder in OWN_STATE:
                                only = " (nothing of core/: it takes its own state and the host)"
                            elif target == "core" and folder != "base":
                                only = " (of core/, only core/engine.h)"
                            problems.append(f'{where}: "{name}" is not allowed in src/{folder}'
                                            f"{only} (see ARCHITECTURE.md)")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    args = parser.parse_args()
    problems = check(args.root)
    for p in problems:
        print(f"check-layers: {p}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
