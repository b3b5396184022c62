// The configuration dialog "設定": five pages of the player's settings. Every control
// writes its setting to the settings file the moment it changes; most also take effect
// at once, and the screen mode, graphics speed, text speed and the text page's font and
// window colour are applied when the dialog closes (RereadAfterDialog).
#pragma once

namespace torvan {

class Dialog;
class Engine;

enum class ConfigOpenedFrom {
  ToolStrip,  // stops skip and auto, plays "SSE07", holds the interpreter
  Menu,       // the right-click menu: just the dialog and the re-read
};

// Builds the dialog from the settings file (the engine's values for what is missing)
// and the engine's state. The first showing opens on the scene-preference page, later
// ones on the page last shown.
Dialog buildConfigDialog(Engine& e);

// Shows the dialog modally and applies what it changed. From the tool strip it does
// nothing while the engine is busy.
void ShowConfigDialog(Engine& e, ConfigOpenedFrom from);

// After the dialog: the window colour, font and glyph cache when the text page changed
// something (and the scene and page repainted unless the backlog, the page history or
// the hidden window is up); "Delay", "GMode" and "SMode" read again and the display
// switched when the screen mode changed.
void RereadAfterDialog(Engine& e);

}  // namespace torvan
