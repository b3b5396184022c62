// Message text on the engine's surfaces: characters drawn into the back buffer (the
// screen surface) and their cells copied to the window, runs of text, the name plate,
// ruby, the redraw of a whole page and the ordinary text output other screens use.
#pragma once

#include <string_view>

#include "base/surface.h"
#include "text/glyph_font.h"
#include "text/text_page.h"

namespace torvan {

struct TextRoom;

// The face the player chose in the settings ("FontName", "FONTSIZE", "FONTBOLD").
struct GlyphFace {
  std::string_view name;  // Shift-JIS
  int points = 24;
  bool bold = false;
};

// Opens the face, empties the glyph cache and pre-renders the common characters:
// hiragana, katakana, full-width digits and the usual punctuation.
void RebuildGlyphCache(GlyphRenderer& glyphs, const GlyphFace& face);
// The same in two halves, for start-up: the face opens with the window, and the common
// characters (some 200 glyphs, milliseconds of rasterising) are rendered by the first
// story step, after the first frame and before any text. Characters already cached are
// not rendered again.
void openGlyphFont(GlyphRenderer& glyphs, const GlyphFace& face);
void preRenderCommonGlyphs(GlyphRenderer& glyphs);

// One Shift-JIS character blended into target with its cell at (x, y).
void drawCharacter(GlyphRenderer& glyphs, Surface& target, int x, int y, std::string_view character,
                   int colour);
// The same into the back buffer, then its cell copied to the window.
void DrawGlyphToScreen(const TextRoom& t, int x, int y, std::string_view character, int colour);

// The character starting at byte p (counting from 1) goes to x0 + 16 p.
void DrawTextRun(GlyphRenderer& glyphs, std::string_view text, int x0, Surface& target, int colour,
                 int y);
// As DrawTextRun, centred on centreX by the text's byte length.
void DrawTextCentred(GlyphRenderer& glyphs, std::string_view text, int centreX, Surface& target,
                     int colour, int y);
// The speaker name at (48, 428) in the back buffer, then that 200 x 32 area on the window.
void DrawSpeakerName(const TextRoom& t, std::string_view text, int colour);
// Ruby above the next character of the page, on the back buffer and the window.
void DrawRuby(const TextRoom& t, std::string_view text);
// Draws every character of the page again (after the scene behind it was repainted).
// With present false only the back buffer is drawn, for frames still being composed.
void RedrawPage(const TextRoom& t, bool present = true);

// The characters of a text grid at their layout places (rows 1..3 in window style, 0..15
// in full-screen text) in the back buffer, each in its colour from `colours`, or all in
// `colour` when colours is null; with present, each cell is also copied to the window.
void drawGridText(const TextRoom& t, const TextPage::Grid& grid, const TextPage::Grid* colours,
                  int colour, bool fullScreen, bool present);

// Ordinary text output over the message face: Shift-JIS text, its top at (x, y), a
// pixel height, a colour and a transparent background. Returns the width drawn.
int drawPlainText(GlyphRenderer& glyphs, Surface& target, int x, int y, std::string_view sjis,
                  int pixelHeight, Rgb colour);

// The width drawPlainText would take.
int measurePlainText(GlyphRenderer& glyphs, std::string_view sjis, int pixelHeight);

}  // namespace torvan
