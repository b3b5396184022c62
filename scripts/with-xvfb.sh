#!/usr/bin/env bash
# Runs a command under a private Xvfb server with the xcb platform plugin. The screen is
# large enough for the game window at twice the scene, also at a device pixel ratio of 2.
set -euo pipefail
export QT_QPA_PLATFORM=xcb
exec xvfb-run -a -s "-screen 0 2560x1600x24" "$@"
