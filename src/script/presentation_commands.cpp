// Commands of the message window, the text style and the screens and sequences that
// run inside a command (title cards, shakes, rolls, the gallery and recollection).
// The window state, the text style switch and the skip and auto stops are kept here;
// the drawing and the timed sequences come with the modules that own them.
#include <algorithm>
#include <array>
#include <string_view>

#include "core/engine.h"
#include "graphics/screen_effects.h"
#include "modes/credits_roll.h"
#include "modes/ending_roll.h"
#include "modes/gallery_viewer.h"
#include "modes/recollection.h"
#include "modes/scroll_roll.h"
#include "script/commands.h"
#include "script/interpreter.h"
#include "script/story_frame.h"
#include "script/story_text.h"
#include "text/message_window.h"
#include "text/page_text.h"
#include "text/title_card.h"

namespace torvan {

namespace {

bool effectsCut(const Engine& e) {
  return e.run.skipState != 0 && e.settings.efxCut != 0;
}

}  // namespace

void cmdWinOpen(Engine& e, CommandCall&) {
  OpenWindow(e.text());
}

void cmdWinClose(Engine& e, CommandCall&) {
  if (!e.page.windowShown || e.vars.sys[sys::kFullScreenText] != 0) return;
  CloseWindow(e);
}

void cmdTwSet(Engine& e, CommandCall& c) {
  e.page.windowShown = parseNumber(c.argument) != 0;
}

void cmdMode(Engine& e, CommandCall& c) {
  auto& style = e.vars.sys[sys::kFullScreenText];
  if (parseNumber(c.argument) == style) return;
  // The old style's page does not carry over: the new style starts on a clean page.
  clearPageText(e.page, e.translation);
  style = style ? 0 : 1;
  if (style != 0) e.page.windowShown = false;
  e.page.windowState = style + 1;
  RebuildScreen(e.text());
}

void cmdSubtitle(Engine& e, CommandCall& c) {
  breakOnSelect(e);
  const std::int32_t busy = e.run.busy;
  e.run.busy = 1;
  showTitleCard(e.text(), c.argument, [&e] { return e.run.quit; });
  e.run.busy = busy;
}

void cmdSpecial(Engine& e, CommandCall& c) {
  std::string_view a = c.argument.substr(0, std::min(c.argument.find('\0'), c.argument.size()));
  a.remove_prefix(std::min(a.find_first_not_of(' '), a.size()));
  if (a.empty() || a[0] < '0' || a[0] > '9') {
    scriptWarning(e, "\"special\" needs an effect digit");
    return;
  }
  switch (a[0] - '0') {
    case 0:
      whiteFlash(e.host, e.surfaces, e.run);
      break;
    case 1:
      shakeWindow(e.host, e.surfaces, e.run, e.rng, 0, 20, 50);
      break;
    case 2: {
      // The digit and the rows are separated by a blank, or by a comma in some scripts.
      std::string_view rest = a.substr(1);
      if (!rest.empty() && rest[0] == ',') rest.remove_prefix(1);
      const std::array<int, 3> v = parseNumberList<3>(rest, {0, 0, 0});
      darkenBand(e.host, e.surfaces, v[0], v[1], v[2]);
      break;
    }
    case 3:
    case 4:
      SepiaFade(e);
      break;
    case 5:
      playCreditsRoll(e);
      break;
    case 6:
      drawCompletion(e);
      break;
    default:
      break;
  }
}

void cmdShake(Engine& e, CommandCall& c) {
  if (effectsCut(e)) return;
  const std::string_view a =
      c.argument.substr(0, std::min(c.argument.find('\0'), c.argument.size()));
  const std::array<int, 3> v = parseNumberList<3>(a, {0, 20, 50});
  shakeWindow(e.host, e.surfaces, e.run, e.rng, v[0], v[1], v[2]);
}

void cmdRoll(Engine& e, CommandCall& c) {
  clearSkipAndAuto(e);
  PlayRoll(e, trimmed(c.argument));
}

void cmdSroll(Engine& e, CommandCall&) {
  PlayScrollRoll(e);
}

void cmdViewer(Engine& e, CommandCall& c) {
  clearSkipAndAuto(e);
  e.script.nextLine = true;
  OpenViewer(e, trimmed(c.argument));
}

void cmdKaisou(Engine& e, CommandCall&) {
  e.script.nextLine = true;
  EnterRecollection(e);
}

void cmdMap(Engine& e, CommandCall&) {
  breakOnSelect(e);
}

void cmdMovie(Engine&, CommandCall&) {}

void cmdYaki(Engine&, CommandCall&) {}

}  // namespace torvan
