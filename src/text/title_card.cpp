/*
 * Shows a chapter title card on the window surface: after a short lead-in, each non-empty half of
 * the argument is measured, centred and faded from black to white in turn, then held before the
 * window is marked hidden. hold and fadeIn both poll `quitting`, so a closing game cuts each wait
 * and fade short.
 */
#include "text/title_card.h"

#include <algorithm>

#include "base/sjis.h"
#include "graphics/frame_clock.h"
#include "graphics/present.h"
#include "text/glyph_font.h"
#include "text/text_room.h"

namespace torvan {

namespace {

constexpr int kFramePeriodMs = 20;
constexpr int kLeadInMs = 300;
constexpr int kHoldMs = 1500;

struct CardLine {
  std::u32string text;
  int height = 0;
  int x = 0;
  int y = 0;
};

// Sleeps until `ms` have passed, handling messages, unless the game is closing.
void hold(Host& host, const std::function<bool()>& quitting, int ms) {
  // The deadline is fixed once, and each wait goes at most 10 ms ahead, so quitting() is asked
  // again between slices.
  const std::int64_t until = host.tickCount() + ms;
  while (host.tickCount() < until && !quitting())
    WaitUntil(host, std::min(until, host.tickCount() + 10));
}

void fadeIn(const TextRoom& t, const std::function<bool()>& quitting, GlyphFont& font,
            const CardLine& line) {
  Surface& win = t.surfaces.window;
  // The window as it was before this line is put back under each step, so the text is drawn once
  // at the current grey rather than stacking; the second line fades in over a window already
  // holding the first.
  const Surface under = win;
  FrameClock clock;
  FrameStart(t.host, clock);
  for (int grey = 0; !quitting();) {
    const auto level = std::uint8_t(std::min(grey, 255));
    win = under;
    font.drawPlain(win, line.x, line.y, line.text, line.height, Rgb{level, level, level});
    showSurface(t.host, t.surfaces, win);
    if (grey >= 256) break;
    grey += 4 * FrameWait(t.host, clock, kFramePeriodMs);
  }
}

}  // namespace

// For example, a line of ten two-byte characters is 20 bytes and gets 48; 15 bytes or fewer get
// 72, and 24 or more get 32.
int titleCardHeight(std::size_t bytes) {
  if (bytes <= 15) return 72;
  if (bytes <= 23) return 48;
  return 32;
}

void showTitleCard(const TextRoom& t, std::string_view argument,
                   const std::function<bool()>& quitting) {
  argument = argument.substr(0, std::min(argument.find('\0'), argument.size()));
  // When the comma sits after the first 50 bytes, find gives npos and the whole argument becomes
  // the first line.
  const std::size_t comma = argument.substr(0, 50).find(',');
  const std::string_view first = argument.substr(0, comma);
  const std::string_view second =
      comma == std::string_view::npos ? std::string_view{} : argument.substr(comma + 1);

  // The card always uses the serif face, whatever the message font is.
  GlyphFont font;
  font.open(*utf8ToSjis("ＭＳ 明朝"), 24, false);
  hold(t.host, quitting, kLeadInMs);
  // Each line is centred within its own width (640 or 800) at a fixed y; a line measuring 400 in
  // the first slot starts at x = 120.
  const std::pair<std::string_view, std::pair<int, int>> parts[] = {{first, {640, 120}},
                                                                    {second, {800, 260}}};
  for (const auto& [text, place] : parts) {
    if (text.empty()) continue;
    CardLine line;
    line.text = sjisCodePoints(text);
    line.height = titleCardHeight(text.size());
    line.x = (place.first - font.measurePlain(line.text, line.height)) / 2;
    line.y = place.second;
    fadeIn(t, quitting, font, line);
  }
  hold(t.host, quitting, kHoldMs);
  t.page.windowShown = false;
}

}  // namespace torvan
