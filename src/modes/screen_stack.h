// The screens over the story, in the order they hear input: the top one first, and
// the one below only when the top one passes. Input (core/input.cpp), the idle pass
// and the timer (core/main_loop.cpp) and the repaint ask here, and nowhere else, which
// screen owns the moment; the story is what is left when no screen takes an event.
//
// Pushing a screen sets the GameMode or ChoiceState it stands for and popping puts the
// story's value back, so scripts, dumps and saves go on seeing those values. A few
// screens are still opened or closed below this floor by their value alone (the text
// viewers, the picture scroll, a replayed scene taking over from its screen, a load): the stack
// follows the engine's state before every answer, taking off a screen whose state says
// it closed and putting on a known screen whose state says it opened.
#pragma once

#include <vector>

#include "modes/screen.h"

namespace torvan {

class ScreenStack {
 public:
  // Puts `s` on top of its layer (under any screen of a higher layer) and sets its
  // mode or choice value. Pushing a screen that is already up changes nothing.
  void push(Engine& e, Screen& s);
  // Takes `s` off wherever it stands and puts back the story's mode or choice value.
  void pop(Engine& e, Screen& s);

  // The screen that hears input first; null when the story does.
  Screen* top(const Engine& e) const;
  // The screens from the top down.
  const std::vector<Screen*>& fromTop(const Engine& e) const;
  // True when any screen on the stack says so.
  bool any(const Engine& e, bool (Screen::*property)() const) const;
  // True when no screen of a game mode is up: the story is the mode the player is in,
  // though the prompt, the panic picture or a way of choosing may stand over it. The
  // story's own keys, waits and steps ask this.
  bool storyOnTop(const Engine& e) const;

  // Hands an event to the screens from the top down until one takes it. Returns true
  // when one did, false when the event goes on to the story. A screen that a handler
  // closes or opens changes nothing for the screens still to be asked.
  template <class Handler>
  bool deliver(Engine& e, Handler&& handler) {
    const std::vector<Screen*> order = fromTop(e);
    for (Screen* s : order)
      if (handler(*s) == Route::Taken) return true;
    return false;
  }

  // The screens the stack follows by their state alone (the open ones are put on when
  // they are found up). Screens that are only ever pushed and popped are not among them.
  static const std::vector<Screen*>& followed();

 private:
  void follow(const Engine& e) const;
  void insert(Screen& s) const;

  // From the top down. Mutable: following the engine's state is part of reading it.
  mutable std::vector<Screen*> stack_;
};

}  // namespace torvan
