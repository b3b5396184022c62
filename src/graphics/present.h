// Bringing pictures onto the window. The window surface keeps what the player sees, so
// later partial drawing (a glyph, the click-wait icon, a lit click-map area) lands on
// the picture that is really there.
#pragma once

namespace torvan {

class Host;
struct Surface;
struct Surfaces;

// Shows a surface on the window as it is (the window keeps a copy).
void showSurface(Host& host, Surfaces& s, const Surface& picture);
// Presents the whole window surface as it stands.
void presentWindow(Host& host, const Surfaces& s);
// Copies an area of the back buffer (the screen surface) to the window and presents it.
void presentArea(Host& host, Surfaces& s, int x, int y, int w, int h);
// Moves the whole picture by a scene offset (a shake); 0, 0 puts it back. The surfaces
// keep the offset so that what the player sees can be told without a window.
void setPictureOffset(Host& host, Surfaces& s, int dx, int dy);

}  // namespace torvan
