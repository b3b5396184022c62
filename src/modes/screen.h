// A screen that sits over the story and owns the input while it is on top of the screen
// stack (modes/screen_stack.h): the prompt, the panic picture, the backlog, the page
// history, the hidden window, the gallery and recollection screens, the credit
// sequences, the picture scroll and the selection tree.
//
// An input handler answers Taken when the event stops at the screen, or Pass when the
// screen below (in the end the story) gets it too. Screens keep their logic where it
// always was and delegate to it; the object only says who hears what, in which order.
#pragma once

#include <cstdint>
#include <optional>

#include "base/geometry.h"
#include "base/input.h"

namespace torvan {

class Engine;

enum class Route { Taken, Pass };

// How high a screen stands: one of a higher layer is always above one of a lower
// layer, whatever the order they opened in; within a layer the newest is on top.
enum class ScreenLayer : int {
  Choice = 0,    // a way of choosing that the story's own input drives
  Mode = 1,      // a screen of a game mode: the story stands while it is up
  Backlog = 2,   // the backlog viewer, over the story and its choices
  Panic = 3,     // the panic picture, over anything the player can open
  Question = 4,  // the prompt's yes/no band, over everything
};

class Screen {
 public:
  virtual ~Screen() = default;

  // For out-of-memory warnings ("a gallery step").
  virtual const char* name() const = 0;
  virtual ScreenLayer layer() const = 0;

  // The GameMode scripts, dumps and saves read while the screen is up; pushing sets it,
  // popping puts back kStory. None for screens that leave the mode alone.
  virtual std::optional<std::int32_t> gameMode() const { return std::nullopt; }
  // Likewise for ChoiceState (popping puts back no choice).
  virtual std::optional<std::int32_t> choiceState() const { return std::nullopt; }

  // True while the engine's state says the screen is open. A screen whose state is
  // just its mode or choice value is up while that value stands; one without any stays
  // until it is popped.
  virtual bool up(const Engine& e) const;

  // Answers clicks even while a long operation holds the story, before the click may
  // cut the voice or close the right-click menu.
  virtual bool answersWhileBusy() const { return false; }
  // The idle pass does nothing at all while it is up, not even for the story's panel.
  virtual bool holdsStory() const { return false; }
  // The story waits for the player while it is up.
  virtual bool holdsPlayer() const { return false; }
  // Steps in every idle pass, so the desktop host must not rest.
  virtual bool stepsEveryPass() const { return false; }

  virtual Route mouseMove(Engine&, Point) { return Route::Taken; }
  virtual Route mouseDown(Engine&, Point, MouseButton) { return Route::Taken; }
  virtual Route mouseUp(Engine&, Point, MouseButton) { return Route::Taken; }
  virtual Route wheel(Engine&, int) { return Route::Taken; }
  virtual Route keyDown(Engine&, KeyCode) { return Route::Taken; }
  // The game's own letter keys (space for auto, V, T, Enter as a click) work over any
  // screen that does not take them.
  virtual Route keyPress(Engine&, char) { return Route::Pass; }
  // The 55 ms timer.
  virtual Route tick(Engine&) { return Route::Taken; }
  // One idle pass while the screen is on top.
  virtual void step(Engine&) {}
  // A repaint of the window: Pass lets the screen below (in the end the back buffer)
  // show itself.
  virtual Route draw(Engine&) { return Route::Pass; }
};

// A screen whose input is the story's own (a choice the story's clicks and keys drive,
// or a sequence during which the story's busy flag does the holding): every event goes
// on to the story.
class StoryInputScreen : public Screen {
 public:
  ScreenLayer layer() const override { return ScreenLayer::Choice; }
  Route mouseMove(Engine&, Point) override { return Route::Pass; }
  Route mouseDown(Engine&, Point, MouseButton) override { return Route::Pass; }
  Route mouseUp(Engine&, Point, MouseButton) override { return Route::Pass; }
  Route wheel(Engine&, int) override { return Route::Pass; }
  Route keyDown(Engine&, KeyCode) override { return Route::Pass; }
  Route tick(Engine&) override { return Route::Pass; }
};

}  // namespace torvan
