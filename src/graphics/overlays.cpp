/*
 * Calls each set overlay drawing in array order, skipping empty slots.
 */
#include "graphics/overlays.h"

namespace torvan {

void drawOverlays(const FrameOverlays& overlays, Surface& back) {
  for (const OverlayDraw& draw : overlays.draw)
    if (draw) draw(back);
}

}  // namespace torvan
