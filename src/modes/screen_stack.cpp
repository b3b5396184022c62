/*
 * Keeps the screens over the story from the top down, ordered by layer, and brings that list into
 * line with the engine's GameMode and ChoiceState before every answer. push and pop change the
 * list and those values together. Each reader first calls follow, which drops every screen no
 * longer up and adds each followed screen that has come up. Every addition goes through insert, so
 * the layer order holds however a screen arrived.
 */
#include "modes/screen_stack.h"

#include <algorithm>

#include "core/engine.h"
#include "graphics/overlays.h"
#include "modes/screens.h"

namespace torvan {

// The frame draws the screens' overlays in a fixed order of its own; it must be theirs.
static_assert(Overlay::Backlog < Overlay::Prompt && ScreenLayer::Backlog < ScreenLayer::Question);

// A screen with a game mode is judged by that alone. A screen with neither value is always up, so
// follow never drops it and only pop removes it.
bool Screen::up(const Engine& e) const {
  if (std::optional<std::int32_t> mode = gameMode()) return e.run.gameMode == *mode;
  if (std::optional<std::int32_t> choice = choiceState()) return e.run.choiceState == *choice;
  return true;
}

const std::vector<Screen*>& ScreenStack::followed() {
  static const std::vector<Screen*> screens = {
      &promptScreen(),        &panicPictureScreen(),  &backlogScreen(),       &hiddenWindowScreen(),
      &pageHistoryScreen(),   &galleryScreen(),       &recollectionScreen(),  &endingRollScreen(),
      &creditsScrollScreen(), &pictureScrollScreen(), &selectionTreeScreen(),
  };
  return screens;
}

void ScreenStack::insert(Screen& s) const {
  // Above every screen of its layer or lower, under those of a higher layer.
  auto at = std::find_if(stack_.begin(), stack_.end(),
                         [&](const Screen* other) { return other->layer() <= s.layer(); });
  // Example: with one screen of a higher layer H above two of layer L, a new L screen stops the
  // search at index 1, so it goes above both L screens.
  stack_.insert(at, &s);
}

void ScreenStack::follow(const Engine& e) const {
  std::erase_if(stack_, [&](const Screen* s) { return !s->up(e); });
  for (Screen* s : followed())
    if (s->up(e) && std::find(stack_.begin(), stack_.end(), s) == stack_.end()) insert(*s);
}

void ScreenStack::push(Engine& e, Screen& s) {
  if (std::optional<std::int32_t> mode = s.gameMode()) e.run.gameMode = *mode;
  if (std::optional<std::int32_t> choice = s.choiceState()) e.run.choiceState = *choice;
  // Erasing first keeps a single entry and lifts a screen that is already up to the top of its
  // layer.
  std::erase(stack_, &s);
  insert(s);
}

void ScreenStack::pop(Engine& e, Screen& s) {
  std::erase(stack_, &s);
  if (s.gameMode()) e.run.gameMode = kStory;
  if (s.choiceState()) e.run.choiceState = 0;
}

Screen* ScreenStack::top(const Engine& e) const {
  follow(e);
  return stack_.empty() ? nullptr : stack_.front();
}

const std::vector<Screen*>& ScreenStack::fromTop(const Engine& e) const {
  follow(e);
  return stack_;
}

bool ScreenStack::any(const Engine& e, bool (Screen::*property)() const) const {
  follow(e);
  return std::any_of(stack_.begin(), stack_.end(),
                     [&](const Screen* s) { return (s->*property)(); });
}

bool ScreenStack::storyOnTop(const Engine& e) const {
  follow(e);
  return std::none_of(stack_.begin(), stack_.end(),
                      [](const Screen* s) { return s->gameMode().has_value(); });
}

}  // namespace torvan
