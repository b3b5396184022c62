// Bringing pictures onto the window. The window surface keeps what the player sees, so
// later partial drawing (a glyph, the click-wait icon, a lit click-map area) lands on
// the picture that is really there.
#pragma once

namespace torvan {

class Engine;
class Host;
struct Surface;
struct Surfaces;

// Shows a surface on the window as it is (the window keeps a copy).
void ShowSurface(Engine& e, const Surface& s);
void ShowSurface(Host& host, Surfaces& surfaces, const Surface& s);
// Presents the whole window surface as it stands.
void PresentWindow(Engine& e);
// Copies an area of the back buffer (the screen surface) to the window and presents it.
void PresentArea(Engine& e, int x, int y, int w, int h);
void PresentArea(Host& host, Surfaces& surfaces, int x, int y, int w, int h);
// Moves the whole picture by a scene offset (a shake); 0, 0 puts it back. The engine
// keeps the offset so that what the player sees can be told without a window.
void SetPictureOffset(Engine& e, int dx, int dy);

}  // namespace torvan
