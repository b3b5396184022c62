// The scrolling credits of "sroll": the lines of the data scenario "sroll" drawn white
// on black into a strip that rises through a window at (270, 20) of 420 x 560, one
// pixel per 30 ms slot, until the last ten lines stand at its top. GameMode is 5 and
// the tool strip is disabled meanwhile; a click stops it once the game has been
// completed (E999), the close request always.
//
// "sroll" data scenario: Shift-JIS lines, each ended by a 0 byte. Every line up to the
// first one that is exactly "}" is a credit line (an empty one leaves a gap); without a
// "}" the credits end with the data. Line i is drawn at (0, 24 i) of the strip, 20
// pixels high. At most kMaxScrollRollLines lines of kMaxScrollRollLineBytes are kept.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace torvan {

class Engine;
class GlyphFont;
struct Surface;

inline constexpr std::size_t kMaxScrollRollLines = 1000;
inline constexpr std::size_t kMaxScrollRollLineBytes = 128;

struct ScrollRollText {
  std::vector<std::string> lines;   // Shift-JIS
  std::vector<std::string> faults;  // one line each
};

ScrollRollText readScrollRoll(std::span<const std::uint8_t> data);

// The strip: one grey byte per pixel, kWidth wide and 24 rows a line.
struct ScrollStrip {
  static constexpr int kWidth = 420;
  static constexpr int kLinePitch = 24;
  int height = 0;
  std::vector<std::uint8_t> grey;
};
ScrollStrip buildScrollStrip(GlyphFont& font, const std::vector<std::string>& lines);

// The strip row the scroll ends at: 24 x lines - 240 (zero or less: no scroll at all).
int scrollRollEnd(std::size_t lines);

// The window's 420 x 560 view of the strip from row y into `target` at (270, 20);
// rows outside the strip are black.
void drawScrollRollView(const ScrollStrip& strip, int y, Surface& target);

// The "sroll" command. Nothing happens when there is no "sroll" scenario.
void PlayScrollRoll(Engine& e);

// A click (force false) stops a running scroll only when E999 is set; the close
// request (force true) always does.
void StopScrollRoll(Engine& e, bool force);

}  // namespace torvan
