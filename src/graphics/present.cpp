#include "graphics/present.h"

#include <algorithm>
#include <cstring>

#include "core/engine.h"

namespace torvan {

void ShowSurface(Engine& e, const Surface& s) {
  ShowSurface(e.host, e.surfaces, s);
}

void ShowSurface(Host& host, Surfaces& surfaces, const Surface& s) {
  Surface& w = surfaces.window;
  if (&s != &w) w = s;
  host.present(w, Rect{0, 0, w.width, w.height});
}

void PresentWindow(Engine& e) {
  const Surface& w = e.surfaces.window;
  e.host.present(w, Rect{0, 0, w.width, w.height});
}

void PresentArea(Engine& e, int x, int y, int w, int h) {
  PresentArea(e.host, e.surfaces, x, y, w, h);
}

void PresentArea(Host& host, Surfaces& surfaces, int x, int y, int w, int h) {
  Surface& from = surfaces.screen;
  Surface& win = surfaces.window;
  if (win.empty()) return;
  const int x0 = std::max(0, x), y0 = std::max(0, y);
  const int x1 = std::min({x + w, from.width, win.width}),
            y1 = std::min({y + h, from.height, win.height});
  if (x0 >= x1 || y0 >= y1) return;
  for (int r = y0; r < y1; ++r)
    std::memcpy(win.row(r) + x0 * 3, from.row(r) + x0 * 3, std::size_t(x1 - x0) * 3);
  host.present(win, Rect{x0, y0, x1 - x0, y1 - y0});
}

void SetPictureOffset(Engine& e, int dx, int dy) {
  e.display.offsetX = dx;
  e.display.offsetY = dy;
  e.host.setWindowOffset(dx, dy);
}

}  // namespace torvan
