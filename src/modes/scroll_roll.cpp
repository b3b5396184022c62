/*
 * Reads the "sroll" credit lines, renders them once into a grey strip, and scrolls a window over
 * that strip in a loop that runs inside the command. PlayScrollRoll pushes the credits screen
 * before the loop and pops it after, so GameMode and the tool strip follow the roll. While the
 * loop runs, StopScrollRoll can only set scrollAbort, which the loop reads after each event pump.
 */
#include "modes/scroll_roll.h"

#include <algorithm>

#include "base/data_lines.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "modes/screens.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "sound/sound_system.h"
#include "text/glyph_font.h"

namespace torvan {

namespace {

constexpr int kViewX = 270;
constexpr int kViewY = 20;
constexpr int kViewHeight = 560;
constexpr int kFontHeight = 20;
// 240 is ten lines of kLinePitch 24.
constexpr int kStayingRows = 240;  // the last ten lines stay in the window
constexpr int kSlotMs = 30;

}  // namespace

ScrollRollText readScrollRoll(std::span<const std::uint8_t> data) {
  ScrollRollText out;
  bool closed = false;
  for (const std::string_view line : splitDataLines(data)) {
    if (line == "}") {
      closed = true;
      break;
    }
    // The limit is checked before a line is kept, so exactly 1000 lines followed by "}" read
    // without a fault. Setting closed keeps the missing-"}" fault from being added as well.
    if (out.lines.size() == kMaxScrollRollLines) {
      out.faults.push_back("more than " + std::to_string(kMaxScrollRollLines) +
                           " lines; the rest are left out");
      closed = true;
      break;
    }
    out.lines.emplace_back(cutSjis(line, kMaxScrollRollLineBytes));
  }
  if (!closed) out.faults.push_back("no line \"}\"; the credits end with the data");
  return out;
}

ScrollStrip buildScrollStrip(GlyphFont& font, const std::vector<std::string>& lines) {
  ScrollStrip strip;
  const std::size_t n = std::min(lines.size(), kMaxScrollRollLines);
  strip.height = ScrollStrip::kLinePitch * static_cast<int>(n);
  strip.grey.assign(static_cast<std::size_t>(strip.height) * ScrollStrip::kWidth, 0);
  // Each line is drawn alone, so a descender reaching into the next line's rows adds to
  // them instead of being painted over.
  Surface line;
  // The eight rows past the pitch catch descenders. Rows below the strip's last line are clipped
  // off.
  line.resize(ScrollStrip::kWidth, ScrollStrip::kLinePitch + 8);
  for (std::size_t i = 0; i < n; ++i) {
    if (lines[i].empty()) continue;
    line.fill(0, 0, 0);
    font.drawPlain(line, 0, 0, sjisCodePoints(lines[i]), kFontHeight, Rgb{255, 255, 255});
    const int top = ScrollStrip::kLinePitch * static_cast<int>(i);
    for (int r = 0; r < line.height && top + r < strip.height; ++r) {
      const std::uint8_t* src = line.row(r);
      std::uint8_t* dst =
          strip.grey.data() + static_cast<std::size_t>(top + r) * ScrollStrip::kWidth;
      // The text is drawn white, so the red byte serves as the grey, and max keeps the brighter of
      // two overlapping pixels.
      for (int x = 0; x < ScrollStrip::kWidth; ++x) dst[x] = std::max(dst[x], src[x * 3]);
    }
  }
  return strip;
}

int scrollRollEnd(std::size_t lines) {
  // Example: 50 lines give 1200 - 240 = 960. Ten lines or fewer give zero or less, and
  // PlayScrollRoll's loop then never runs.
  return ScrollStrip::kLinePitch * static_cast<int>(std::min(lines, kMaxScrollRollLines)) -
         kStayingRows;
}

void drawScrollRollView(const ScrollStrip& strip, int y, Surface& target) {
  // On an 800 x 600 target, columns clamp 530 down to 420 and rows clamp 580 down to 560. A target
  // smaller than the offset gives zero.
  const int columns = std::clamp(target.width - kViewX, 0, ScrollStrip::kWidth);
  const int rows = std::clamp(target.height - kViewY, 0, kViewHeight);
  for (int r = 0; r < rows; ++r) {
    std::uint8_t* out = target.row(kViewY + r) + kViewX * 3;
    const std::int64_t sy = std::int64_t(y) + r;
    if (sy < 0 || sy >= strip.height) {
      std::fill(out, out + columns * 3, std::uint8_t(0));
      continue;
    }
    const std::uint8_t* src =
        strip.grey.data() + static_cast<std::size_t>(sy) * ScrollStrip::kWidth;
    for (int x = 0; x < columns; ++x) out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = src[x];
  }
}

void PlayScrollRoll(Engine& e) {
  if (!LoadScenario(e, "sroll", ScenarioTarget::Auxiliary)) {
    scriptWarning(e, "sroll: no scenario \"sroll\"");
    return;
  }
  const ScrollRollText text = readScrollRoll(auxiliaryData(e));
  for (const std::string& fault : text.faults) scriptWarning(e, "\"sroll\": " + fault);

  e.screens.push(e, creditsScrollScreen());
  e.applyToolStrip();
  // Set before the loop so that a StopScrollRoll reached through the event pump can act.
  // scrollAbort is cleared because a stop left over from an earlier roll would otherwise end this
  // one at once.
  e.rolls.scrollRunning = true;
  e.rolls.scrollAbort = false;
  GlyphFont font;
  font.open(*utf8ToSjis("ＭＳ ゴシック"), 24, false);
  const ScrollStrip strip = buildScrollStrip(font, text.lines);

  // The view is drawn into the back buffer as well, so a repaint keeps what is shown.
  Surface& back = e.surfaces.screen;
  back.fill(0, 0, 0);
  // The whole surface is shown once here, and later steps present only the view rectangle.
  showSurface(e.host, e.surfaces, back);
  const int end = scrollRollEnd(text.lines.size());
  FrameClock clock;
  FrameStart(e.host, clock);
  for (int y = 0; y < end;) {
    drawScrollRollView(strip, y, back);
    presentArea(e.host, e.surfaces, kViewX, kViewY, ScrollStrip::kWidth, kViewHeight);
    e.host.pumpEvents();
    // Read right after the pump, since the events handled there are what set these.
    if (e.rolls.scrollAbort || e.run.quit || e.closed()) break;
    y += FrameWait(e.host, clock, kSlotMs);
  }
  // Drawn at end even after a stop, so the last ten lines are what stays on the screen.
  drawScrollRollView(strip, end, back);
  presentArea(e.host, e.surfaces, kViewX, kViewY, ScrollStrip::kWidth, kViewHeight);

  e.setMusic(0);
  e.rolls.scrollRunning = false;
  e.screens.pop(e, creditsScrollScreen());
  e.applyToolStrip();
}

void StopScrollRoll(Engine& e, bool force) {
  if (!e.rolls.scrollRunning) return;
  if (force || e.vars.evr.get(evr::kGameCleared)) e.rolls.scrollAbort = true;
}

}  // namespace torvan
