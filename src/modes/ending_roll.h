// The ending roll of "roll " NAME: pictures faded in and out, blocks of text in a
// rectangle, music changes and waits measured from a reference point, so that the roll
// keeps step with the music however long its fades take. It runs to its end inside the
// command with GameMode 3; only the close request reaches it (RollControl).
//
// "roll " script: a scenario entry of Shift-JIS lines, each ended by a 0 byte.
//   "*WORD argument" or "@WORD argument"
//        a command. WORD is at most 10 letters (any case) ended by a tab, a blank, a
//        carriage return or the end of the line; the argument is what follows that one
//        byte. Unknown words, and words longer than 10 letters, do nothing. A command
//        also closes the text block: the next text line starts a new one.
//   any other line, an empty one too
//        a line of the current text block.
// Commands:
//   MUSIC n             music n; 0 stops it, a negative number fades it out by -n a tick
//   GRA name[,effect]   the picture becomes the scene, cross-faded onto the screen in
//                       steps of 16 (effect 1, the default) or 8 (effect 2) per 30 ms
//                       slot, at once for any other effect
//   WIN l,t,r,b         the text rectangle (200,200,600,600 until set)
//   PUT mode            the block drawn over the scene's rectangle: 0 at once, 1 faded
//                       in; every mode then shows the back buffer
//   ERA mode            the scene back: 0 all of it at once, 1 the rectangle faded
//   RESET, HOOK         the reference point := now
//   WAIT n              until the reference point + n x 100 ms, then reference := now;
//                       before any reference point it does not wait
//   CENTER letters      left and top alignment, then "X" centres across, "Y" centres
//                       down and "R" aligns right
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/geometry.h"

namespace torvan {

class Engine;
class GlyphFont;
struct Surface;

enum class RollWord : std::uint8_t {
  Text,  // not a command: a line of the text block
  Unknown,
  Music,
  Gra,
  Win,
  Put,
  Era,
  Reset,
  Wait,
  Center,
  Hook,
};

struct RollLine {
  RollWord word = RollWord::Text;
  std::string text;  // the argument of a command, or the text line (Shift-JIS)
};

std::vector<RollLine> readRollScript(std::span<const std::uint8_t> data);

inline constexpr int kRollLinePitch = 32;  // also the font height
inline constexpr Rect kDefaultRollRect{200, 200, 400, 400};

struct RollTextStyle {
  bool centreVertically = true;
  int align = 1;  // 0 left, 1 centred, 2 right
};

// "CENTER": left and top, then the letters switch centring back on or align right.
RollTextStyle readCenterLetters(std::string_view letters);
// Where the block's first line starts inside a rectangle of that height.
int rollFirstRow(int height, std::size_t lines, const RollTextStyle& style);
// Where a line of that width starts inside a rectangle of that width.
int rollLineX(int width, int textWidth, const RollTextStyle& style);

// "WIN" left, top, right, bottom as the rectangle kept to the screen; nothing when no
// part of it is on the screen.
std::optional<Rect> rollTextRect(int left, int top, int right, int bottom);

// The block over `image` (which holds the scene's rectangle): each line in black two
// pixels down and right, then in white. Lines are cut to kMaxRollLineBytes.
inline constexpr std::size_t kMaxRollLineBytes = 256;
void drawRollText(GlyphFont& font, Surface& image, std::span<const std::string> block,
                  const RollTextStyle& style);

// The "roll " command: plays the script `name`; nothing happens when no script archive
// holds it.
void PlayRoll(Engine& e, std::string_view name);

// The close request's hold on a running roll: 1 aborts it, 2 pauses it, 3 resumes it.
// Nothing happens while no roll runs.
enum RollRequest { kRollAbort = 1, kRollPause = 2, kRollResume = 3 };
void RollControl(Engine& e, int request);

}  // namespace torvan
