/*
 * Turns a "roll" script into command and text lines and plays them with RollPlayer. PlayRoll loads
 * the script into the auxiliary buffer, pushes the ending-roll screen, clears the roll flags and
 * runs the player to the last line. RollControl only sets those flags, and the player polls them
 * after each line and inside every fade and wait. The player uses the engine's scene surface as
 * the picture under the text and its screen surface as the back buffer. Consecutive text lines
 * gather in a block that PUT draws over the scene's part of the current rectangle.
 */
#include "modes/ending_roll.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "archive/load_picture.h"
#include "base/data_lines.h"
#include "base/log.h"
#include "base/number_text.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "modes/screens.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "sound/sound_system.h"
#include "text/glyph_font.h"

namespace torvan {

namespace {

// A word longer than this matches no entry and reads as Unknown.
constexpr std::size_t kMaxWordLetters = 10;
constexpr int kSlotMs = 30;
constexpr int kWaitStepMs = 100;
constexpr int kPauseStepMs = 100;
constexpr int kShadowOffset = 2;

struct Word {
  const char* name;
  RollWord word;
};
constexpr std::array<Word, 9> kWords = {{
    {"MUSIC", RollWord::Music},
    {"GRA", RollWord::Gra},
    {"WIN", RollWord::Win},
    {"PUT", RollWord::Put},
    {"ERA", RollWord::Era},
    {"RESET", RollWord::Reset},
    {"WAIT", RollWord::Wait},
    {"CENTER", RollWord::Center},
    {"HOOK", RollWord::Hook},
}};

bool endsWord(char c) {
  return c == '\t' || c == ' ' || c == '\r';
}

// n starts at 1 to pass the '*' or '@'. For "*gra bg01,2" the word ends at the blank (n = 4), the
// upper-cased word is "GRA" and the argument is "bg01,2".
RollLine readCommand(std::string_view line) {
  std::size_t n = 1;
  while (n < line.size() && !endsWord(line[n])) ++n;
  const std::string word = upperAscii(line.substr(1, n - 1));
  RollLine out;
  out.word = RollWord::Unknown;
  if (word.size() <= kMaxWordLetters)
    for (const Word& w : kWords)
      if (word == w.name) out.word = w.word;
  // Exactly one terminator byte is skipped, so "*WAIT  5" gives the argument " 5". A line that is
  // only the word gives an empty argument.
  if (n < line.size()) out.text = std::string(line.substr(n + 1));
  return out;
}

// One cross-fade step over a row: out = (from x (256 - a) + to x a) / 256 per byte.
// The packed kernel takes the whole groups of 8 bytes, the formula the rest.
void crossFadeRow(const std::uint8_t* from, const std::uint8_t* to, std::uint8_t* out,
                  std::size_t bytes, int alpha) {
  // For a row of 401 pixels (1203 bytes) the kernel takes 150 groups (1200 bytes), and the loop
  // takes the last 3.
  const std::size_t groups = bytes / 8;
  BlendLevel(to, from, out, alpha, groups);
  for (std::size_t i = groups * 8; i < bytes; ++i)
    out[i] = static_cast<std::uint8_t>((to[i] * alpha + from[i] * (256 - alpha)) >> 8);
}

class RollPlayer {
 public:
  explicit RollPlayer(Engine& e) : e_(e), s_(e.surfaces) {
    font_.open(*utf8ToSjis("ＭＳ 明朝"), 24, false);
    setRect(kDefaultRollRect);
  }

  void run(const std::vector<RollLine>& lines) {
    // A text line after a command starts a new block. The block itself is kept, so a PUT after
    // other commands still draws the last block.
    bool blockOpen = false;
    for (const RollLine& line : lines) {
      if (line.word == RollWord::Text) {
        if (!blockOpen) block_.clear();
        blockOpen = true;
        block_.push_back(line.text);
      } else {
        blockOpen = false;
        command(line);
      }
      // A pause holds here between lines, polling every 100 ms. An abort also ends this wait and
      // then the loop.
      while (e_.rolls.rollPause && !aborted()) {
        e_.host.pumpEvents();
        e_.host.sleep(kPauseStepMs);
      }
      if (aborted()) break;
    }
  }

 private:
  bool aborted() const { return e_.rolls.rollAbort || e_.run.quit || e_.closed(); }

  void command(const RollLine& line) {
    switch (line.word) {
      case RollWord::Music:
        e_.setMusic(parseNumber(line.text));
        break;
      case RollWord::Gra:
        picture(line.text);
        break;
      case RollWord::Win: {
        // Missing numbers stay 0, and a rectangle with no area on the screen keeps the old one.
        const auto v = parseNumberList<4>(line.text, {0, 0, 0, 0});
        if (const auto r = rollTextRect(v[0], v[1], v[2], v[3]))
          setRect(*r);
        else
          warn("roll: WIN " + sjisToUtf8(line.text) + " lies off the screen; the rectangle stays");
        break;
      }
      case RollWord::Put:
        put(parseNumber(line.text));
        break;
      case RollWord::Era:
        erase(parseNumber(line.text));
        break;
      case RollWord::Reset:
      case RollWord::Hook:
        reference_ = e_.host.tickCount();
        break;
      case RollWord::Wait:
        wait(parseNumber(line.text));
        break;
      case RollWord::Center:
        style_ = readCenterLetters(line.text);
        break;
      case RollWord::Text:
      case RollWord::Unknown:
        break;
    }
  }

  // text_ and fade_ must match the rectangle, because put and fadeRect copy and blend exactly
  // rect_.w x rect_.h pixels through them.
  void setRect(const Rect& r) {
    rect_ = r;
    text_.resize(r.w, r.h);
    fade_.resize(r.w, r.h);
  }

  // "GRA": a picture that cannot be loaded leaves the scene as it was, and the fade
  // then runs between the same pictures.
  void picture(std::string_view argument) {
    // The name ends at a tab, blank, carriage return or comma, and a number after a comma is the
    // effect. "bg01,2" gives the name "bg01" and effect 2, so a step of 8.
    std::size_t end = 0;
    while (end < argument.size() && !endsWord(argument[end]) && argument[end] != ',') ++end;
    const std::string_view name = argument.substr(0, end);
    const int effect =
        end < argument.size() && argument[end] == ',' ? parseNumber(argument.substr(end + 1)) : 1;
    Surface loaded;
    if (LoadPicture(e_.archives, name, loaded)) {
      // A picture of another size is copied at the origin over black, so no part of the old scene
      // shows beside it.
      if (loaded.width != s_.scene.width || loaded.height != s_.scene.height)
        s_.scene.fill(0, 0, 0);
      copyRect(s_.scene, 0, 0, loaded, 0, 0, loaded.width, loaded.height);
    } else {
      warn("roll: GRA: no picture \"" + sjisToUtf8(name) + "\"; the scene stays");
    }
    const int step = effect == 1 ? 16 : effect == 2 ? 8 : 0;
    // The blend reads and writes whole rows of the three surfaces, so it runs only when they have
    // one size. Otherwise the picture appears at once.
    if (step > 0 && sameSize(s_.screen, s_.scene) && sameSize(s_.screen, s_.work)) {
      const std::size_t bytes = static_cast<std::size_t>(s_.screen.width) * 3;
      fade(step, [&](int alpha) {
        for (int y = 0; y < s_.screen.height; ++y)
          crossFadeRow(s_.screen.row(y), s_.scene.row(y), s_.work.row(y), bytes, alpha);
        showSurface(e_.host, e_.surfaces, s_.work);
      });
    }
    // The fade stops below 255, so the scene is shown in full here in every case, an abort
    // included.
    s_.screen = s_.scene;
    showSurface(e_.host, e_.surfaces, s_.screen);
  }

  void put(int mode) {
    if (mode == 0 || mode == 1) {
      // The block is drawn over a fresh copy of the scene's rectangle, so text from an earlier PUT
      // does not stay under it.
      copyRect(text_, 0, 0, s_.scene, rect_.x, rect_.y, rect_.w, rect_.h);
      drawRollText(font_, text_, block_, style_);
      if (mode == 1) fadeRect(text_, 0, 0);
      copyRect(s_.screen, rect_.x, rect_.y, text_, 0, 0, rect_.w, rect_.h);
    }
    showSurface(e_.host, e_.surfaces, s_.screen);
  }

  void erase(int mode) {
    if (mode == 0) {
      copyRect(s_.screen, 0, 0, s_.scene, 0, 0, s_.scene.width, s_.scene.height);
    } else if (mode == 1) {
      // The rectangle fades from the screen to its own place in the scene. The back buffer is
      // updated only after the fade.
      fadeRect(s_.scene, rect_.x, rect_.y);
      copyRect(s_.screen, rect_.x, rect_.y, s_.scene, rect_.x, rect_.y, rect_.w, rect_.h);
    }
    showSurface(e_.host, e_.surfaces, s_.screen);
  }

  // Fades the back buffer's rectangle on the screen towards the same-sized area of
  // `to` at (x, y): the whole text image, or the rectangle's own place in the scene.
  void fadeRect(const Surface& to, int x, int y) {
    // Row r blends the screen at (rect_.x, rect_.y + r) with `to` at (x, y + r) into fade_. fade_
    // is then copied to the window and only the rectangle is presented, so the back buffer is
    // unchanged.
    const std::size_t bytes = static_cast<std::size_t>(rect_.w) * 3;
    fade(8, [&](int alpha) {
      for (int r = 0; r < rect_.h; ++r)
        crossFadeRow(s_.screen.row(rect_.y + r) + rect_.x * 3, to.row(y + r) + x * 3, fade_.row(r),
                     bytes, alpha);
      copyRect(s_.window, rect_.x, rect_.y, fade_, 0, 0, rect_.w, rect_.h);
      e_.host.present(s_.window, rect_);
    });
  }

  // Steps a weight from 0 by `step` per 30 ms slot that passed until it reaches 255,
  // drawing each; an abort ends it at once.
  template <class Draw>
  void fade(int step, Draw draw) {
    FrameClock clock;
    FrameStart(e_.host, clock);
    for (int alpha = 0; alpha < 255 && !aborted();) {
      draw(alpha);
      // FrameWait gives the slots that passed, so a slow frame moves the weight further. With step
      // 16 and 3 slots gone, alpha rises by 48, so a fade lasts about the same time whatever
      // drawing costs.
      alpha += step * FrameWait(e_.host, clock, kSlotMs);
    }
  }

  // Measured from the last reference point, so the time the commands since took is
  // absorbed and the roll stays with the music.
  void wait(int tenths) {
    if (reference_) {
      // With the reference at 10000 ms, WAIT 50 waits until 15000 ms. If the commands since took
      // 1200 ms, it sleeps the remaining 3800 ms in steps of at most 100 ms. A zero or negative n
      // does not wait.
      const std::int64_t until = *reference_ + std::int64_t(tenths) * kWaitStepMs;
      for (std::int64_t now = e_.host.tickCount(); now < until && !aborted();
           now = e_.host.tickCount()) {
        e_.host.pumpEvents();
        e_.host.sleep(static_cast<int>(std::min<std::int64_t>(until - now, kWaitStepMs)));
      }
    }
    reference_ = e_.host.tickCount();
  }

  static bool sameSize(const Surface& a, const Surface& b) {
    return a.width == b.width && a.height == b.height;
  }

  Engine& e_;
  Surfaces& s_;
  GlyphFont font_;
  Rect rect_;
  Surface text_;
  Surface fade_;
  std::vector<std::string> block_;
  RollTextStyle style_;
  // Nothing until the first RESET, HOOK or WAIT: a WAIT before then does not wait.
  std::optional<std::int64_t> reference_;
};

}  // namespace

std::vector<RollLine> readRollScript(std::span<const std::uint8_t> data) {
  std::vector<RollLine> lines;
  for (const std::string_view line : splitDataLines(data)) {
    if (!line.empty() && (line[0] == '*' || line[0] == '@'))
      lines.push_back(readCommand(line));
    else
      lines.push_back({RollWord::Text, std::string(line)});
  }
  return lines;
}

RollTextStyle readCenterLetters(std::string_view letters) {
  // Alignment starts left and top. Later letters override earlier ones, so "RX" centres across and
  // "XR" aligns right.
  RollTextStyle style{false, 0};
  for (char c : letters) {
    if (c == 'x' || c == 'X') style.align = 1;
    if (c == 'y' || c == 'Y') style.centreVertically = true;
    if (c == 'r' || c == 'R') style.align = 2;
  }
  return style;
}

int rollFirstRow(int height, std::size_t lines, const RollTextStyle& style) {
  if (!style.centreVertically) return 0;
  // A block longer than the rectangle starts above it; the int64 keeps any line count.
  const std::int64_t blockHeight = std::int64_t(lines) * kRollLinePitch;
  return static_cast<int>(std::max<std::int64_t>((height - blockHeight) / 2, INT32_MIN));
}

int rollLineX(int width, int textWidth, const RollTextStyle& style) {
  switch (style.align) {
    case 1:
      // Width 400 and text 100 give x 150 centred and 300 right-aligned. Text wider than the
      // rectangle gives a negative x.
      return (width - textWidth) / 2;
    case 2:
      return width - textWidth;
    default:
      return 0;
  }
}

std::optional<Rect> rollTextRect(int left, int top, int right, int bottom) {
  // WIN 200,200,600,600 gives {200, 200, 400, 400}, and a left of -50 becomes 0. A right at or
  // before the left gives nothing.
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(right, Surfaces::kWidth), y1 = std::min(bottom, Surfaces::kHeight);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

void drawRollText(GlyphFont& font, Surface& image, std::span<const std::string> block,
                  const RollTextStyle& style) {
  const int first = rollFirstRow(image.height, block.size(), style);
  for (std::size_t i = 0; i < block.size(); ++i) {
    const std::int64_t y = first + std::int64_t(i) * kRollLinePitch;
    if (y >= image.height) break;
    // Lines wholly above the image, shadow included, and empty lines are not drawn, but each still
    // takes its 32 rows.
    if (y + kRollLinePitch + kShadowOffset < 0 || block[i].empty()) continue;
    const std::u32string text = sjisCodePoints(cutSjis(block[i], kMaxRollLineBytes));
    const int x = rollLineX(image.width, font.measurePlain(text, kRollLinePitch), style);
    font.drawPlain(image, x + kShadowOffset, int(y) + kShadowOffset, text, kRollLinePitch, Rgb{});
    font.drawPlain(image, x, int(y), text, kRollLinePitch, Rgb{255, 255, 255});
  }
}

void PlayRoll(Engine& e, std::string_view name) {
  if (!LoadScenario(e, name, ScenarioTarget::Auxiliary)) {
    scriptWarning(e, "roll: no script \"" + sjisToUtf8(name) + "\"");
    return;
  }
  const std::vector<RollLine> lines = readRollScript(auxiliaryData(e));
  e.screens.push(e, endingRollScreen());
  // The flags are cleared before playing, so an abort or pause left from an earlier roll does not
  // stop this one.
  e.rolls.rollRunning = true;
  e.rolls.rollAbort = false;
  e.rolls.rollPause = false;
  {
    // The player, with its font and images, is destroyed before the flags and the screen are put
    // back.
    RollPlayer player(e);
    player.run(lines);
  }
  e.rolls.rollRunning = false;
  e.rolls.rollPause = false;
  e.screens.pop(e, endingRollScreen());
}

void RollControl(Engine& e, int request) {
  if (!e.rolls.rollRunning) return;
  switch (request) {
    case kRollAbort:
      e.rolls.rollAbort = true;
      break;
    case kRollPause:
      e.rolls.rollPause = true;
      break;
    case kRollResume:
      e.rolls.rollPause = false;
      break;
    default:
      break;
  }
}

}  // namespace torvan
