// The text floor as the story drives it: the message face and the panel's tint from the
// player's settings, the window's fade and its hiding held against the run state, and
// the page history's commit with the scene the script set up.
#pragma once

#include <string>

namespace torvan {

class Engine;

// The message face from "FontName", "FONTSIZE" and "FONTBOLD": opened, with the common
// characters rendered (RebuildGlyphCache), or opened alone (openGlyphFont).
void RebuildGlyphCache(Engine& e);
void openGlyphFont(Engine& e);
// The panel's source from "TXBG_R/G/B/A".
void BuildPanelSource(Engine& e);

// Takes the window away; the fade (none while skipping) holds the story, and a click
// cuts it short and the voice with it unless the player keeps voices.
void CloseWindow(Engine& e);
// Only while the script allows the window to be put aside (S028): the scene alone on
// the window, GameMode 1, until RestoreWindow.
void HideWindow(Engine& e);
void RestoreWindow(Engine& e);
// The click-wait icon's next step; none while skipping.
void DrawClickWaitIcon(Engine& e);

// The scene as the page history keeps it: the picture name, "," and the sprites'
// string.
std::string scenePictureString(const Engine& e);
// Stores the page in the page history with the scene, S023 and the text style (S150).
void CommitPage(Engine& e);

}  // namespace torvan
