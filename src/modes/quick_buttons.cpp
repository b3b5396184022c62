#include "modes/quick_buttons.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/blend.h"
#include "graphics/present.h"
#include "graphics/sprite_draw.h"
#include "modes/backlog_mode.h"
#include "modes/prompt.h"
#include "modes/screens.h"
#include "save/slots.h"
#include "script/story_frame.h"
#include "text/backlog.h"
#include "text/message_window.h"

namespace torvan {

namespace {

constexpr int kFirstState = 60;  // S060..S067: one state per slot
constexpr int kSlots = 8;
// How long the skip button is held for a long press.
constexpr std::int64_t kLongPressMs = 500;
constexpr int kButtonHeight = 18;
constexpr int kPanelRowInWindow = 40;  // the panel's top in the message window's picture

struct Button {
  int slot;
  std::int32_t code;
  int y;       // in the panel
  int sheetX;  // the button's column in "sys_qbtn"
};

// Slots 2, 6 and 7 have no button.
constexpr Button kButtons[] = {
    {0, kQuickSkip, 25, 96},         {1, kQuickAuto, 50, 48},  {3, kQuickSaveButton, 75, 144},
    {4, kQuickLoadButton, 100, 192}, {5, kQuickBacklog, 0, 0},
};

std::int32_t& state(Engine& e, int slot) {
  return e.vars.sys[static_cast<std::size_t>(kFirstState + slot)];
}

bool lit(std::int32_t s) {
  return s == 1 || s == 2;
}

// The buttons exist: window-style text, the story, the window on the screen and not
// hidden by the player.
bool panelShown(const Engine& e) {
  return e.vars.sys[sys::kFullScreenText] == 0 && e.screens.storyOnTop(e) && e.page.windowShown &&
         e.vars.sys[sys::kButtonsHidden] == 0;
}

// Buttons that the current text, a replayed scene or the script's menu level take
// away: skipping unread text while the player stops skipping there makes no sense, a
// replayed scene is not the story a save would hold, and a script that locks saving
// (level 1 and up) or loading (level 2 and up) is not to be got round by a button, as
// it is not by the keys and the menu.
bool takenAway(const Engine& e, std::int32_t code) {
  const std::int32_t level = e.vars.sys[sys::kMenuLevel];
  if (code == kQuickSkip) return e.settings.seen == 1 && !e.run.textRead;
  if (code == kQuickSaveButton) return e.run.origin != 0 || level != 0;
  if (code == kQuickLoadButton) return e.run.origin != 0 || level > 1;
  return false;
}

// The base under the panel: the clean message-window panel, which holds neither text
// nor buttons.
bool copyBase(Engine& e, Surface& panel) {
  const Surface& window = e.surfaces.panel[kPanelImage];
  if (window.width < kQuickPanelAt.x + kQuickPanelWidth ||
      window.height < kPanelRowInWindow + kQuickPanelHeight)
    return false;
  copyRect(panel, 0, 0, window, kQuickPanelAt.x, kPanelRowInWindow, kQuickPanelWidth,
           kQuickPanelHeight);
  return true;
}

void drawButton(Engine& e, Surface& panel, const Button& b, bool litLook) {
  const Surface& sheet = e.surfaces.system.sysQbtn;
  if (sheet.width < b.sheetX + kQuickPanelWidth || sheet.height < 3 * kButtonHeight) return;
  const int look = litLook ? 2 * kButtonHeight : kButtonHeight;
  constexpr std::size_t groups = std::size_t(kQuickPanelWidth) * 3 / 8;
  for (int r = 0; r < kButtonHeight; ++r) {
    std::uint8_t* out = panel.row(b.y + r);
    BlendMasked(out, sheet.row(look + r) + b.sheetX * 3, sheet.row(r) + b.sheetX * 3, out, groups);
  }
}

// The panel as the state asks for it, into the second quick-button buffer.
bool buildPanel(Engine& e) {
  Surface& panel = e.surfaces.quickButton[1];
  if (panel.width != kQuickPanelWidth || panel.height != kQuickPanelHeight)
    panel.resize(kQuickPanelWidth, kQuickPanelHeight);
  if (!copyBase(e, panel)) return false;
  if (e.vars.sys[sys::kButtonsHidden] != 0) return true;
  const std::int32_t speed = e.vars.sys[sys::kAutoSpeed];
  if (speed != 0) {
    DrawSideMasked(panel, 0, 0, e.surfaces.system.autoBar);
    DrawStackedMasked(panel, 3, 9 * speed - 7, e.surfaces.system.autoCr);
    return true;
  }
  for (const Button& b : kButtons) {
    const std::int32_t s = state(e, b.slot);
    if ((s & 8) != 0 || takenAway(e, b.code)) continue;
    drawButton(e, panel, b, lit(s));
  }
  return true;
}

// Window style, the story and the window shown: where the panel or its bare base goes.
bool panelPlace(const Engine& e) {
  return e.vars.sys[sys::kFullScreenText] == 0 && e.screens.storyOnTop(e) && e.page.windowShown;
}

std::array<std::int32_t, 12> drawnFrom(const Engine& e) {
  std::array<std::int32_t, 12> v{};
  for (int i = 0; i < kSlots; ++i)
    v[static_cast<std::size_t>(i)] = e.vars.sys[static_cast<std::size_t>(kFirstState + i)];
  v[8] = e.vars.sys[sys::kAutoSpeed];
  v[9] = e.vars.sys[sys::kButtonsHidden];
  v[10] = (e.settings.seen == 1 && !e.run.textRead ? 1 : 0) | (e.run.origin != 0 ? 2 : 0) |
          (e.vars.sys[sys::kMenuLevel] << 2);
  v[11] = panelPlace(e) ? 1 : 0;
  return v;
}

void drawOverlay(Engine& e, Surface& back) {
  QuickButtonState& q = e.quickButtons;
  q.drawnFrom = drawnFrom(e);
  q.drawn = true;
  if (!panelShown(e) || !buildPanel(e)) return;
  const Surface& panel = e.surfaces.quickButton[1];
  copyRect(back, kQuickPanelAt.x, kQuickPanelAt.y, panel, 0, 0, panel.width, panel.height);
}

}  // namespace

void installQuickButtons(Engine& e) {
  setOverlay(e, Overlay::QuickButtons, drawOverlay);
}

void redrawQuickButtons(Engine& e, bool present) {
  QuickButtonState& q = e.quickButtons;
  q.drawnFrom = drawnFrom(e);
  q.drawn = true;
  // Hidden by the player, the panel still draws its base so the buttons go away.
  if (!panelPlace(e) || !buildPanel(e)) return;
  const Surface& panel = e.surfaces.quickButton[1];
  copyRect(e.surfaces.screen, kQuickPanelAt.x, kQuickPanelAt.y, panel, 0, 0, panel.width,
           panel.height);
  if (present)
    presentArea(e.host, e.surfaces, kQuickPanelAt.x, kQuickPanelAt.y, panel.width, panel.height);
}

void updateQuickButtons(Engine& e) {
  const QuickButtonState& q = e.quickButtons;
  if (q.drawn && q.drawnFrom == drawnFrom(e)) return;
  // A prompt or notice over the frame keeps its band; the next frame shows the panel.
  if (e.run.promptCode != 0 || e.run.busy || e.run.backlogOpen) return;
  redrawQuickButtons(e, true);
}

std::int32_t quickButtonAt(const Engine& e, Point p) {
  if (!panelShown(e) || e.page.windowState != 1) return kQuickNone;
  const int x = p.x - kQuickPanelAt.x, y = p.y - kQuickPanelAt.y;
  if (x < 0 || x >= kQuickPanelWidth) return kQuickNone;
  for (const Button& b : kButtons)
    if (y >= b.y && y < b.y + kButtonHeight && !takenAway(e, b.code)) return b.code;
  return kQuickNone;
}

void quickButtonsHover(Engine& e, Point p) {
  if (!panelShown(e) || e.page.windowState != 1) return;
  for (int i = 0; i < kSlots; ++i) state(e, i) = 0;
  const std::int32_t code = quickButtonAt(e, p);
  // The button under the pointer stays lit while the pointer moves over it.
  for (const Button& b : kButtons)
    if (b.code == code) state(e, b.slot) = 1;
  e.quickButtons.hovered = code;
  updateQuickButtons(e);
}

bool quickButtonsPress(Engine& e, Point p) {
  const std::int32_t code = quickButtonAt(e, p);
  if (code == kQuickNone) return false;
  auto& sys = e.vars.sys;
  switch (code) {
    case kQuickSkip:
      sys[sys::kAutoButton] = 0;
      if (e.run.skipState) {
        sys[sys::kSkipButton] = 0;
        e.run.skipState = 0;
      } else {
        sys[sys::kSkipButton] = 1;
        e.run.skipState = 1;
        e.run.skipButtonDownAt = e.host.tickCount();
      }
      break;
    case kQuickAuto:
      if (sys[sys::kAutoSpeed] != 0) {
        sys[sys::kAutoButton] = 0;
        sys[sys::kLastAutoSpeed] = sys[sys::kAutoSpeed];
        sys[sys::kAutoSpeed] = 0;
      } else {
        sys[sys::kAutoButton] = 1;
        if (sys[sys::kLastAutoSpeed] < 1 || sys[sys::kLastAutoSpeed] > 10)
          sys[sys::kLastAutoSpeed] = 3;
        sys[sys::kAutoSpeed] = sys[sys::kLastAutoSpeed];
      }
      break;
    case kQuickSaveButton:
      state(e, 3) = 0;
      QuickSave(e);
      break;
    case kQuickLoadButton:
      ShowPrompt(e, "クイックロードしますか？", kPromptQuickLoad);
      break;
    case kQuickBacklog:
      // Lit while the backlog is up; the release of the press puts the normal look back.
      state(e, 5) = 1;
      if (!pushBacklog(e)) state(e, 5) = 0;
      break;
    default:
      break;
  }
  e.quickButtons.hovered = kQuickNone;
  updateQuickButtons(e);
  return true;
}

void quickButtonsRelease(Engine& e) {
  // The skip button held long skips on to the next choice.
  if (e.run.skipButtonDownAt >= 0) {
    if (e.run.skipState == 1 && e.host.tickCount() - e.run.skipButtonDownAt >= kLongPressMs)
      e.run.skipState = 2;
    e.run.skipButtonDownAt = -1;
  }
  for (int slot : {3, 4, 5}) state(e, slot) = 0;
  updateQuickButtons(e);
}

}  // namespace torvan
