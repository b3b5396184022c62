/*
 * Turns the arguments of the picture commands into calls on the scene layers, the archives and the
 * script's remembered state. SetBackground and ClearSprites run each argument through a small
 * parser and return the transition number; cmdGra and cmdClrb redraw with it. The sprite list is
 * kept in the script's sprites field so that it matches the layers after every change.
 */
#include "script/scene_changes.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/engine.h"
#include "graphics/picture_files.h"
#include "graphics/picture_scroll.h"
#include "graphics/scene.h"
#include "script/story_frame.h"

namespace torvan {

namespace {

// Bytes of a picture argument looked at; anything beyond is ignored.
constexpr std::size_t kArgumentMax = 64;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

struct PictureCommand {
  std::string name;
  int transition = -1;
  bool left = false;
  bool right = false;
};

// The name ends at a blank, comma or ']'. After it, digits form the transition and L or R pick a
// side, up to ']'. For example, "B01 L,5" gives name B01, left set, transition 5. A name alone
// leaves the transition at -1.
PictureCommand parsePictureCommand(std::string_view arg) {
  arg = arg.substr(0, std::min(arg.size(), kArgumentMax));
  arg = arg.substr(0, std::min(arg.find('\0'), arg.size()));
  PictureCommand c;
  std::size_t i = 0;
  while (i < arg.size() && arg[i] != ' ' && arg[i] != ',' && arg[i] != ']') ++i;
  c.name = std::string(arg.substr(0, i));
  if (i >= arg.size() || arg[i] == ']') return c;
  bool inNumber = false;
  for (++i; i < arg.size() && arg[i] != ']'; ++i) {
    const char ch = arg[i];
    if (isDigit(ch)) {
      // A later run of digits replaces an earlier one.
      if (!inNumber) c.transition = 0;
      inNumber = true;
      // The cap keeps the value from overflowing on a long run of digits. In "A1 12x3" the 'x'
      // ends the run 12, and then 3 starts over, so the transition is 3.
      c.transition = std::min(c.transition * 10 + (ch - '0'), 1000000);
      continue;
    }
    inNumber = false;
    if (ch == 'L' || ch == 'l') c.left = true;
    if (ch == 'R' || ch == 'r') c.right = true;
  }
  return c;
}

void clearSpritesAndString(Engine& e) {
  clearAllSprites(e.surfaces.layers);
  setField(e.script.sprites, "");
}

std::string_view untilNul(std::string_view s) {
  return s.substr(0, std::min(s.find('\0'), s.size()));
}

}  // namespace

std::optional<int> SetBackground(Engine& e, std::string_view argument, bool grb) {
  const PictureCommand c = parsePictureCommand(argument);
  if (c.name.empty()) return std::nullopt;
  const char first = c.name[0];
  if (first == 'A' || first == 'a') {
    // A picture the gallery lists counts as seen once it is shown as a background.
    e.extras.markPictureSeen(c.name, e.vars);
    if (!loadBackground(e.surfaces, e.archives, c.name)) return std::nullopt;
  } else if (first == 'S' || first == 's') {
    fillBackground(e.surfaces, c.name);
  } else if (first == 'B' || first == 'b') {
    // A sprite joins the sprites already shown, so the other sprites and their list are kept
    // rather than cleared.
    const std::string list = placeSprite(e.surfaces.layers, c.name, c.left, c.right);
    setField(e.script.sprites, list);
    SetSprites(e.surfaces, e.archives, list);
    if (grb) return std::nullopt;
    auto& windowOverChange = e.vars.sys[sys::kWindowOverChange];
    // A nonzero flag becomes 2 only on a sprite change, not on a background change.
    if (windowOverChange != 0) windowOverChange = 2;
    return c.transition;
  } else {
    return std::nullopt;
  }
  // With grb the sprites and their list also survive until the next redraw.
  if (grb) return std::nullopt;
  clearSpritesAndString(e);
  return c.transition;
}

int ClearSprites(Engine& e, std::string_view argument) {
  SceneLayers& l = e.surfaces.layers;
  argument = untilNul(argument);
  int number = 0;
  std::size_t i = 0;
  while (i < argument.size() && argument[i] == ' ') ++i;
  for (; i < argument.size() && isDigit(argument[i]); ++i)
    number = std::min(number * 10 + (argument[i] - '0'), 1000000);
  const char side = i < argument.size() ? argument[i] : 0;
  if (side == 'L' || side == 'l' || side == 'R' || side == 'r') {
    l.positionNames[(side == 'L' || side == 'l') ? 0 : 1].clear();
    setField(e.script.sprites, spritesString(l));
  } else {
    clearSpritesAndString(e);
  }
  return number;
}

void partsLoad(Engine& e, std::string_view argument) {
  argument = untilNul(argument);
  const std::size_t comma = argument.find(',');
  loadParts(e.surfaces, e.archives, argument.substr(0, comma));
  // The SYS flag records whether a second parts set was named, and it is reset when none was.
  const bool second = comma != std::string_view::npos;
  if (second) loadSecondParts(e.surfaces, e.archives, argument.substr(comma + 1));
  e.vars.sys[sys::kSecondParts] = second ? 1 : 0;
}

void DirectDraw(Engine& e, std::string_view argument) {
  argument = untilNul(argument);
  std::array<int, 3> numbers{};  // time, x, y
  std::size_t comma = argument.find(',');
  const std::string_view name = argument.substr(0, comma);
  // Each number follows its own comma, after optional blanks and a minus sign. For example, "p,10,
  // -5" gives 10, -5, 0. Numbers that are missing stay 0, and anything after the digits is
  // ignored.
  for (int& n : numbers) {
    if (comma == std::string_view::npos) break;
    std::size_t i = comma + 1;
    const std::size_t next = argument.find(',', i);
    bool negative = false;
    while (i < argument.size() && argument[i] == ' ') ++i;
    if (i < argument.size() && argument[i] == '-') negative = true, ++i;
    for (; i < argument.size() && i < next && isDigit(argument[i]); ++i)
      n = std::min(n * 10 + (argument[i] - '0'), 100000000);
    if (negative) n = -n;
    comma = next;
  }
  torvan::DirectDraw(e.host, e.surfaces, e.archives, e.run, name, numbers[0], numbers[1],
                     numbers[2]);
}

void ScrollPicture(Engine& e, std::string_view name, int direction, int periodMs, int transition) {
  Surface picture;
  if (!loadScriptPicture(e.archives, name, picture, kScrollPictureLimit)) return;
  // The screen-effect mode lasts only while the picture pans. The tool strip is applied on
  // entering it and again after the mode returns to story.
  e.run.gameMode = kScreenEffect;
  e.applyToolStrip();
  const ScrollPlan plan = startScroll(e.surfaces, picture, direction);
  runSceneTransition(e, transition);
  panPicture(e.host, e.surfaces, e.run, picture, plan, periodMs);
  e.run.gameMode = kStory;
  showScrollEnd(e.host, e.surfaces, picture, plan);
  e.applyToolStrip();
}

}  // namespace torvan
