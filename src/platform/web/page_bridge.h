// The calls from the engine's side to the page's script (page/torvan-page.js, which sets
// Module.torvanPage before the engine starts). Strings cross as UTF-8, JSON where a
// call carries more than a few numbers. Nothing here blocks except awaitFrame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/geometry.h"
#include "core/json_text.h"

namespace torvan::page {

// Waits, without holding the browser, for its next frame or for the page's next event,
// whichever comes first (ASYNCIFY suspends the engine's stack meanwhile).
void awaitFrame();
// Hands the browser a moment (its events, its painting) and comes back at once.
void yieldNow();
// Milliseconds of the page's clock.
double now();

// The next input event the page queued ({"type": ...}), or nothing.
std::optional<Json> nextEvent();
// The next action the player took in the open dialog, or nothing.
std::optional<Json> nextDialogAction();

// The RGBA picture of the whole scene; only the area has changed.
void present(const std::uint8_t* rgba, int width, int height, Rect area);
void setOffset(int dx, int dy);

void showMessage(const std::string& caption, const std::string& text, int icon, bool okCancel);
// -1 while the box is open, 0 for OK, 1 for Cancel.
int messageAnswer();
void showMenu(const Json& items, Point at);
// -2 while the menu is open, -1 when it closed with nothing chosen, else the item's id.
int menuAnswer();
void showDialog(const Json& dialog);
void closeDialog();
// The pixels of a dialog's Picture control (the dialog's JSON gives its size).
void dialogPicture(int control, const std::uint8_t* rgba, int width, int height);

void setToolStrip(const Json& state);
// A scene point on the page (CSS pixels from the page's top-left).
Point sceneToPage(Point scene);
// A page point (CSS pixels) on the scene, pulled onto its edge; onPicture says whether
// it was on the picture rather than the bars beside it.
Point pageToScene(double x, double y, bool& onPicture);
Point screenSize();
bool enterFullScreen();
void leaveFullScreen();
// The long-press ring: shown at a page point, full to progress (0 to 1), or hidden.
void touchRing(bool shown, double x, double y, double progress);

// The game ended: normally, or with the reason it could not go on.
void ended(const std::string& failure);
// Whether the page asked for a state dump, and the answer.
bool dumpWanted();
void dumpReady(const std::string& json);

}  // namespace torvan::page
