/*
 * Brings pictures onto the host window. The window surface is first brought up to date, either
 * from a whole surface or from an area of the screen surface, and then presented, so the window
 * surface always matches what was last shown.
 */
#include "graphics/present.h"

#include <algorithm>
#include <cstring>

#include "base/host.h"
#include "graphics/surfaces.h"

namespace torvan {

void showSurface(Host& host, Surfaces& s, const Surface& picture) {
  // Passing the window itself skips the copy, which would otherwise assign the surface to itself.
  if (&picture != &s.window) s.window = picture;
  presentWindow(host, s);
}

void presentWindow(Host& host, const Surfaces& s) {
  const Surface& w = s.window;
  host.present(w, Rect{0, 0, w.width, w.height});
}

void presentArea(Host& host, Surfaces& s, int x, int y, int w, int h) {
  Surface& from = s.screen;
  Surface& win = s.window;
  if (win.empty()) return;
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  // The area is clipped to both surfaces, so a negative x or y starts at 0 and no row is read or
  // written past either one.
  const int x1 = std::min({x + w, from.width, win.width}),
            y1 = std::min({y + h, from.height, win.height});
  if (x0 >= x1 || y0 >= y1) return;
  for (int r = y0; r < y1; ++r)
    std::memcpy(win.row(r) + x0 * 3, from.row(r) + x0 * 3, std::size_t(x1 - x0) * 3);
  // Only the copied area is presented, not the whole window.
  host.present(win, Rect{x0, y0, x1 - x0, y1 - y0});
}

void setPictureOffset(Host& host, Surfaces& s, int dx, int dy) {
  s.pictureOffset = Point{dx, dy};
  host.setWindowOffset(dx, dy);
}

}  // namespace torvan
