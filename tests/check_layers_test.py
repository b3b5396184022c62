#!/usr/bin/env python3
"""The layer check passes on this tree and catches each kind of planted violation."""
import os
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
CHECK = os.path.join(ROOT, "scripts", "check-layers.py")


def run(root):
    return subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)


class LayerCheck(unittest.TestCase):
    def test_this_tree_keeps_its_floors(self):
        r = run(ROOT)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_planted_violations_are_each_reported(self):
        plants = {
            "src/base/planted.h": '#include "core/engine.h"\n',
            "src/graphics/planted.cpp": '#include "text/page_text.h"\n',
            "src/text/planted.cpp": '#include "frame/compose.h"\n',
            "src/text/planted_engine.h": '#include "core/engine.h"\n',
            "src/core/planted.cpp": "#include <QImage>\n",
            "tools/planted.cpp": "#include <QtWidgets/QWidget>\n",
            "src/platform/headless/planted.cpp": '#include "platform/qt/qt_host.h"\n',
            "src/core/planted_pad.cpp": "#include <SDL.h>\n",
            "src/script/planted.cpp": '#include "core/main_loop.h"\n',
            "src/dialogs/planted.cpp": '#include "modes/notice.h"\n',
            "src/graphics/planted_engine.cpp": '#include "core/engine.h"\n',
            "src/sound/planted.h": '#include "core/engine.h"\n',
            "src/archive/planted.cpp": '#include "core/run_state.h"\n',
            "src/core/planted_settings.cpp": "#include <QSettings>\n",
            "tests/planted_test.cpp": "#include <QtCore/QJsonDocument>\n",
            "src/frame/planted.cpp": '#include "core/engine.h"\n',
        }
        allowed = {
            "src/graphics/fine.cpp": '#include "base/host.h"\n#include "base/log.h"\n',
            "src/frame/fine.cpp": '#include "base/host.h"\n#include "text/text_room.h"\n',
            "src/text/fine.cpp": '#include "base/host.h"\n#include "graphics/surfaces.h"\n',
            "src/app/fine.cpp": "#include <QStandardPaths>\n",
            "src/platform/qt/fine.cpp": "#include <QWidget>\n",
            "tests/gui/fine_test.cpp": "#include <QApplication>\n",
            "src/platform/gamepad/fine.cpp": '#include <SDL.h>\n#include "core/input.h"\n',
            "src/modes/fine.cpp": '#include "core/engine.h"\n#include "save/slots.h"\n',
            "src/dialogs/fine.cpp": '#include "base/host.h"\n#include "script/commands.h"\n',
        }
        with tempfile.TemporaryDirectory() as tmp:
            for rel, text in {**plants, **allowed}.items():
                path = os.path.join(tmp, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            r = run(tmp)
        self.assertEqual(r.returncode, 1)
        for rel in plants:
            self.assertIn(rel + ":1:", r.stderr)
        for rel in allowed:
            self.assertNotIn(rel, r.stderr)


if __name__ == "__main__":
    unittest.main()
