/*
 * Implements WebHost's drawing, timing and modal methods. It keeps one 800x600 RGBA copy of the
 * scene, converts each changed area into it and hands the whole buffer to the page. Message boxes,
 * popup menus and dialogs each become a page call followed by a polling loop. Between polls,
 * modalWait awaits a frame and serves the timer and dumps, but no input. tickCount adds lead_, so
 * a fast skip's clock jump stays in the story clock.
 */
#include "platform/web/web_host.h"

#include <emscripten.h>

#include "base/surface.h"
#include "dialogs/dialog.h"
#include "platform/web/dialog_page.h"
#include "platform/web/page_bridge.h"

namespace torvan {

namespace {

constexpr int kSceneWidth = 800;
constexpr int kSceneHeight = 600;

}  // namespace

WebHost::WebHost()
    : clockStart_(page::now()), rgba_(std::size_t(kSceneWidth) * kSceneHeight * 4, 0) {
  // Every fourth byte from index 3 is alpha, so all pixels start opaque, even those no area has
  // been converted into yet.
  for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
}

void WebHost::present(const Surface& screen, const Rect& area) {
  // A surface of any other size is dropped, because rgba_ and its 3200-byte row stride are fixed
  // to the scene size.
  if (screen.width != kSceneWidth || screen.height != kSceneHeight) return;
  surfaceRgba(screen, area, rgba_.data(), kSceneWidth * 4);
  // While pictures are held, the buffer is still updated, so the next present that does reach the
  // page carries the latest pixels.
  if (holdPictures_) return;
  page::present(rgba_.data(), kSceneWidth, kSceneHeight, area);
}

void WebHost::pumpEvents() {
  // A long operation shows its pictures as it goes, as on the desktop.
  holdPictures_ = false;
  drainEvents();
  serveTimer();
  // The browser paints and takes input only between turns of its own loop: give it
  // one now and then, not at every call (some operations pump after every pixel row).
  const double now = page::now();
  // If the last yield was at 1000 ms, calls at 1004 and 1009 do not yield, and one at 1010 does.
  // lastYield_ is read again after the yield, so the time spent away does not count.
  if (now - lastYield_ >= 10) {
    page::yieldNow();
    lastYield_ = page::now();
  }
}

std::int64_t WebHost::tickCount() {
  // For example, 5000 ms since construction plus a 3000 ms lead gives 8000.
  return static_cast<std::int64_t>(page::now() - clockStart_) + lead_;
}

void WebHost::sleep(int ms) {
  if (ms > 0) emscripten_sleep(static_cast<unsigned>(ms));
}

MessageAnswer WebHost::messageBox(std::string_view caption, std::string_view text, MessageIcon icon,
                                  MessageButtons buttons) {
  page::showMessage(std::string(caption), std::string(text), static_cast<int>(icon),
                    buttons == MessageButtons::OkCancel);
  int answer = -1;
  while ((answer = page::messageAnswer()) < 0) modalWait();
  // With an OK-only box, every answer maps to OK.
  if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
  return answer == 0 ? MessageAnswer::Ok : MessageAnswer::Cancel;
}

void WebHost::setWindowOffset(int dx, int dy) {
  page::setOffset(dx, dy);
}

Point WebHost::desktopSize() {
  return page::screenSize();
}

Point WebHost::sceneToDesktop(Point scene) {
  return page::sceneToPage(scene);
}

bool WebHost::enterFullScreen(int mode) {
  if (mode != 1 && mode != 2) return false;
  return page::enterFullScreen();
}

void WebHost::leaveFullScreen() {
  page::leaveFullScreen();
}

void WebHost::setToolStrip(const ToolStripState& s) {
  page::setToolStrip({{"quit", s.quit},
                      {"load", s.load},
                      {"save", s.save},
                      {"settings", s.settings},
                      {"saveEdit", s.saveEdit},
                      {"saveEditVisible", s.saveEditVisible},
                      {"captions", s.captions}});
}

int WebHost::popupMenu(const std::vector<MenuItem>& items, Point desktop) {
  Json list = Json::array();
  // checkable is forced true for a checked item, so a checked item is always sent as checkable.
  for (const MenuItem& m : items)
    list.push_back({{"id", m.id},
                    {"caption", m.caption},
                    {"enabled", m.enabled},
                    {"checked", m.checked},
                    {"visible", m.visible},
                    {"checkable", m.checkable || m.checked}});
  page::showMenu(list, desktop);
  int answer = -2;
  while ((answer = page::menuAnswer()) == -2) modalWait();
  // The answer counts only if it names an enabled item that is not a "-" separator. Anything else,
  // including -1, returns -1.
  for (const MenuItem& m : items)
    if (m.id == answer && m.enabled && m.caption != "-") return answer;
  return -1;
}

void WebHost::showDialog(Dialog& dialog) {
  // The revision is compared after each batch of actions, and the dialog is sent again in full
  // only when it has changed.
  std::uint64_t shown = dialog.revision();
  auto sendPictures = [&] {
    for (std::size_t i = 0; i < dialog.controls().size(); ++i) {
      const Control& c = dialog.controls()[i];
      if (c.kind != ControlKind::Picture || c.picture.width <= 0 || c.picture.height <= 0) continue;
      std::vector<std::uint8_t> pixels(std::size_t(c.picture.width) * c.picture.height * 4);
      surfaceRgba(c.picture, {0, 0, c.picture.width, c.picture.height}, pixels.data(),
                  c.picture.width * 4);
      page::dialogPicture(int(i), pixels.data(), c.picture.width, c.picture.height);
    }
  };
  // A handler may open another dialog over this one: the page keeps them stacked.
  const int level = ++dialogLevel_;
  auto send = [&] {
    Json shownJson = dialogPageJson(dialog);
    shownJson["level"] = level;
    page::showDialog(shownJson);
    sendPictures();
  };
  send();
  // Each outer turn waits one frame, then the inner loop applies every queued action. It stops
  // early if the dialog closes, leaving any later actions unread.
  while (dialog.isOpen()) {
    modalWait();
    while (dialog.isOpen()) {
      std::optional<Json> action = page::nextDialogAction();
      if (!action) break;
      // A handler may show a message box or another dialog: that runs nested, as on
      // the desktop.
      applyPageAction(dialog, *action);
    }
    if (dialog.isOpen() && dialog.revision() != shown) {
      shown = dialog.revision();
      send();
    }
  }
  // The page is told to close this level before dialogLevel_ drops, so an enclosing dialog's loop
  // resumes at its own level.
  page::closeDialog();
  --dialogLevel_;
}

}  // namespace torvan
