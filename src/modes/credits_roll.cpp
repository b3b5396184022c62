/*
 * Reads the "endroll" scenario into a frame time and credit lines, renders the lines once into a
 * two-colour strip, and scrolls it two rows per frame through a faded panel at the window's right
 * while the background shows to its left. playCreditsRoll marks the engine busy and keeps the
 * credits screen pushed for the roll. completionPercent counts the set story flags, and
 * drawCompletion writes that figure into the window.
 */
#include "modes/credits_roll.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "base/data_lines.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "modes/screens.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "text/glyph_draw.h"
#include "text/glyph_font.h"

namespace torvan {

namespace {

constexpr int kDefaultFrameMs = 30;
constexpr int kMaxFrameMs = 100;
// Rows from one credit line to the next; line i starts at kFirstLineY + 32i in the strip, so at p
// = 0 the first line lies just below a 600-row panel and enters from the bottom.
constexpr int kLinePitch = 32;
constexpr int kFontHeight = 30;
constexpr int kFirstLineY = 600;
constexpr int kPanelX = 544;
constexpr int kPanelWidth = 256;
constexpr int kPanelHeight = 600;
constexpr int kStripLeft = 64;
constexpr int kFadeRows = 128;
constexpr int kLowerFadeEdge = 479;
// Only this much of a line can show in the strip; the rest is not worth rasterising.
constexpr std::size_t kMaxLineBytes = 128;

constexpr std::pair<int, int> kStoryFlagRanges[] = {{1, 38},    {101, 131}, {201, 250}, {301, 337},
                                                    {401, 444}, {501, 521}, {601, 607}};
// The sum of the range lengths above (38 + 31 + 50 + 37 + 44 + 21 + 7), so all of them set gives
// 100.
constexpr int kStoryFlagCount = 228;

}  // namespace

EndrollScript parseEndroll(std::span<const std::uint8_t> data) {
  EndrollScript out;
  const std::vector<std::string_view> lines = splitDataLines(data);
  if (lines.empty()) {
    out.faults.push_back("empty; nothing to roll");
    return out;
  }
  // The first line is the frame time; the credits are the lines after the first one starting with
  // "*", up to the next such line or the line cap.
  out.frameMs = parseNumber(lines[0]);
  std::size_t i = 1;
  while (i < lines.size() && (lines[i].empty() || lines[i][0] != '*')) ++i;
  if (i >= lines.size()) {
    out.faults.push_back("no line starting with \"*\" before the credits; nothing to roll");
    return out;
  }
  bool closed = false;
  for (++i; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == '*') {
      closed = true;
      break;
    }
    if (out.lines.size() == kMaxCreditLines) {
      out.faults.push_back("more than " + std::to_string(kMaxCreditLines) +
                           " credit lines; the rest are left out");
      closed = true;
      break;
    }
    out.lines.emplace_back(cutSjis(lines[i], kMaxLineBytes));
  }
  if (!closed) out.faults.push_back("the credits end without a line starting with \"*\"");
  return out;
}

int creditsFrameMs(int written) {
  // Zero or less gives 30 ms and longer times are capped, so 250 rolls at 100 ms.
  if (written <= 0) return kDefaultFrameMs;
  return std::min(written, kMaxFrameMs);
}

int creditsScrollEnd(std::size_t lines) {
  // The end of the scroll: 10 lines give 320 + 600 = 920, so p runs 0, 2, ... 918, 460 frames.
  return kLinePitch * static_cast<int>(std::min(lines, kMaxCreditLines)) + kFirstLineY;
}

CreditsStrip buildCreditsStrip(GlyphFont& font, const std::vector<std::string>& lines) {
  CreditsStrip strip;
  const std::size_t n = std::min(lines.size(), kMaxCreditLines);
  // A full pitch below the last line: 20 rows less would cut that line to its top 12.
  strip.height = kLinePitch * static_cast<int>(n) + kFirstLineY;
  strip.lit.assign(static_cast<std::size_t>(strip.height) * CreditsStrip::kWidth, 0);
  // Each line is drawn alone and thresholded, so the strip keeps only two colours and
  // a descender reaching into the next line's rows does not wipe it.
  Surface line;
  // Eight rows beyond the pitch leave room for a line's descenders.
  line.resize(CreditsStrip::kWidth, kLinePitch + 8);
  for (std::size_t i = 0; i < n; ++i) {
    if (lines[i].empty()) continue;
    line.fill(0, 0, 0);
    font.drawPlain(line, 0, 0, sjisCodePoints(lines[i]), kFontHeight, Rgb{255, 255, 255});
    const int top = kFirstLineY + kLinePitch * static_cast<int>(i);
    for (int r = 0; r < line.height && top + r < strip.height; ++r) {
      const std::uint8_t* src = line.row(r);
      std::uint8_t* dst =
          strip.lit.data() + static_cast<std::size_t>(top + r) * CreditsStrip::kWidth;
      for (int x = 0; x < CreditsStrip::kWidth; ++x)
        if (src[x * 3] >= 128) dst[x] = 1;
    }
  }
  return strip;
}

void drawCreditsPanel(const CreditsStrip& strip, int p, Surface& panel) {
  const int rows = std::min(panel.height, kPanelHeight);
  const int columns = std::min(panel.width, kPanelWidth);
  for (int y = 0; y < rows; ++y) {
    std::uint8_t* out = panel.row(y);
    std::uint8_t lit = 255;
    // Rows fade in at the top and out toward row 479: row 64 is lit at 128 and row 400 at 158.
    if (y < kFadeRows)
      lit = static_cast<std::uint8_t>(2 * y);
    else if (y <= kLowerFadeEdge && y > kLowerFadeEdge - kFadeRows)
      lit = static_cast<std::uint8_t>(2 * (kLowerFadeEdge - y));
    // Strip row p + y, from column kStripLeft, feeds panel row y; rows outside the strip stay
    // black.
    const int sy = p + y;
    const bool inside = sy >= 0 && sy < strip.height;
    const std::uint8_t* src =
        inside ? strip.lit.data() + static_cast<std::size_t>(sy) * CreditsStrip::kWidth + kStripLeft
               : nullptr;
    for (int x = 0; x < columns; ++x) {
      const std::uint8_t v = (src && src[x]) ? lit : 0;
      out[x * 3] = out[x * 3 + 1] = out[x * 3 + 2] = v;
    }
  }
}

void playCreditsRoll(Engine& e) {
  if (!LoadScenario(e, "endroll", ScenarioTarget::Auxiliary)) return;
  const EndrollScript script = parseEndroll(auxiliaryData(e));
  for (const std::string& fault : script.faults) scriptWarning(e, "\"endroll\": " + fault);
  if (script.lines.empty()) return;
  const int frameMs = creditsFrameMs(script.frameMs);
  if (frameMs != script.frameMs)
    scriptWarning(e, "\"endroll\": frame time " + std::to_string(script.frameMs) +
                         " ms; rolling at " + std::to_string(frameMs) + " ms");

  const std::int32_t busy = e.run.busy;
  // Busy while rolling; the saved value is put back after the loop.
  e.run.busy = 1;
  // Off the stack however the roll ends, even by running out of memory: nothing but
  // this push says the screen is up.
  struct OnStack {
    Engine& e;
    ~OnStack() { e.screens.pop(e, creditsRollScreen()); }
  } onStack{e};
  e.screens.push(e, creditsRollScreen());
  GlyphFont font;
  font.open(*utf8ToSjis("ＭＳ 明朝"), 24, false);
  const CreditsStrip strip = buildCreditsStrip(font, script.lines);

  Surfaces& s = e.surfaces;
  Surface& win = s.window;
  Surface panel;
  panel.resize(kPanelWidth, kPanelHeight);
  const int end = creditsScrollEnd(script.lines.size());
  // The background fills the columns left of the panel, cut to the window's and background's
  // sizes.
  const int left = std::min({kPanelX, win.width, s.background.width});
  const int height = std::min({kPanelHeight, win.height, s.background.height});
  // Stops at the scroll end or when the game quits or the window closes; each frame waits until
  // its start plus frameMs.
  for (int p = 0; p < end && !e.run.quit && !e.closed(); p += 2) {
    const std::int64_t frameStart = e.host.tickCount();
    for (int y = 0; y < height; ++y)
      std::memcpy(win.row(y), s.background.row(y), static_cast<std::size_t>(left) * 3);
    drawCreditsPanel(strip, p, panel);
    const int panelColumns = std::min(kPanelWidth, win.width - kPanelX);
    for (int y = 0; y < std::min(kPanelHeight, win.height) && panelColumns > 0; ++y)
      std::memcpy(win.row(y) + kPanelX * 3, panel.row(y),
                  static_cast<std::size_t>(panelColumns) * 3);
    e.host.present(win, Rect{0, 0, win.width, win.height});
    WaitUntil(e.host, frameStart + frameMs);
  }
  e.run.busy = busy;
}

int completionPercent(const FlagBank<128>& evr) {
  int count = 0;
  for (auto [first, last] : kStoryFlagRanges)
    for (int n = first; n <= last; ++n) count += evr.get(static_cast<std::size_t>(n)) ? 1 : 0;
  // 57 set flags give 57 * 100 / 228 = 25.
  return count * 100 / kStoryFlagCount;
}

void drawCompletion(Engine& e) {
  Surface& win = e.surfaces.window;
  if (win.empty()) return;
  const std::string figure = std::to_string(completionPercent(e.vars.evr));
  constexpr int kHeight = 32, kRight = 570, kTop = 12;
  const int width = measurePlainText(e.glyphs, figure, kHeight);
  // Right-aligned so the figure ends at x = 570, 12 rows down.
  drawPlainText(e.glyphs, win, kRight - width, kTop, figure, kHeight, Rgb{255, 255, 255});
  // The face may reach a little below its nominal height.
  const int x = std::max(0, kRight - width);
  // Only the figure's rectangle is presented, 8 rows taller than the nominal height.
  e.host.present(
      win, Rect{x, kTop, std::min(width, win.width - x), std::min(kHeight + 8, win.height - kTop)});
}

}  // namespace torvan
