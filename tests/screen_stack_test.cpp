// The screens over the story: who hears an event first, what reaches the screen below
// and the story, which screen the idle pass steps, and the GameMode and ChoiceState
// values the stack keeps in step with what is open.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "interpreter_support.h"
#include "modes/screens.h"
#include "script/choices.h"

namespace torvan {
namespace {

using test::Game;
using test::play;

// One page waiting for a click in the message window, with hiding the window allowed.
constexpr const char* kPage = "!S028=1\n>A\nabc\n\\\n!V001=1\ndef\n\\\n=\n";

// A screen that writes down what reached it and answers every event the same way.
class Probe final : public Screen {
 public:
  Probe(std::string name, ScreenLayer layer, Route answer, std::vector<std::string>& log)
      : name_(std::move(name)), layer_(layer), answer_(answer), log_(log) {}

  const char* name() const override { return name_.c_str(); }
  ScreenLayer layer() const override { return layer_; }
  std::optional<std::int32_t> gameMode() const override { return mode_; }
  bool answersWhileBusy() const override { return answersWhileBusy_; }
  bool holdsStory() const override { return holdsStory_; }
  bool stepsEveryPass() const override { return true; }

  Route mouseMove(Engine&, Point) override { return heard("move"); }
  Route mouseDown(Engine&, Point, MouseButton) override { return heard("down"); }
  Route mouseUp(Engine&, Point, MouseButton) override { return heard("up"); }
  Route wheel(Engine&, int) override { return heard("wheel"); }
  Route keyDown(Engine&, KeyCode) override { return heard("key"); }
  Route keyPress(Engine&, char) override { return heard("press"); }
  Route tick(Engine&) override { return heard("tick"); }
  void step(Engine&) override { heard("step"); }
  Route draw(Engine&) override { return heard("draw"); }

  std::optional<std::int32_t> mode_;
  bool answersWhileBusy_ = false;
  bool holdsStory_ = false;

 private:
  Route heard(const char* what) {
    log_.push_back(name_ + " " + what);
    return answer_;
  }
  std::string name_;
  ScreenLayer layer_;
  Route answer_;
  std::vector<std::string>& log_;
};

std::vector<std::string> namesFromTop(const Engine& e) {
  std::vector<std::string> names;
  for (const Screen* s : e.screens.fromTop(e)) names.emplace_back(s->name());
  return names;
}

TEST(Screens, TheLayerNotTheOpeningOrderDecidesWhoIsOnTop) {
  Game g;
  auto r = play(g, {{"main", kPage}}, "until-idle\n");
  Engine& e = *r.engine;
  std::vector<std::string> log;
  Probe mode("mode", ScreenLayer::Mode, Route::Taken, log);
  Probe newerMode("newer mode", ScreenLayer::Mode, Route::Taken, log);
  Probe question("question", ScreenLayer::Question, Route::Taken, log);
  Probe choice("choice", ScreenLayer::Choice, Route::Taken, log);
  Probe backlog("backlog", ScreenLayer::Backlog, Route::Taken, log);
  for (Probe* p : {&mode, &question, &choice, &backlog, &newerMode}) e.screens.push(e, *p);
  EXPECT_EQ(namesFromTop(e),
            (std::vector<std::string>{"question", "backlog", "newer mode", "mode", "choice"}));
  e.screens.pop(e, backlog);
  e.screens.push(e, mode);  // pushed again: the newest of its layer
  EXPECT_EQ(namesFromTop(e),
            (std::vector<std::string>{"question", "mode", "newer mode", "choice"}));
}

// Every way in that the engine has asks the stack; a screen that takes an event keeps
// it from the screen below and from the story, one that passes lets both hear it.
TEST(Screens, AnEventStopsAtTheFirstScreenThatTakesIt) {
  struct Event {
    const char* name;
    void (*send)(Engine&);
    // The story's answer to the event, seen in its state.
    bool (*storyHeard)(const Engine&);
  };
  const Event events[] = {
      {"move",
       [](Engine& e) {
         e.mouseMove({10, 10});
       },
       nullptr},
      {"down",
       [](Engine& e) {
         e.mouseDown({400, 300}, MouseButton::Left);
       },
       [](const Engine& e) { return e.run.waitMode == 0; }},
      {"up",
       [](Engine& e) {
         e.mouseUp({400, 300}, MouseButton::Left);
       },
       nullptr},
      {"wheel", [](Engine& e) { e.wheel(1); },
       [](const Engine& e) { return e.run.gameMode == kPageHistory; }},
      {"key", [](Engine& e) { e.keyDown(KeyCode{Key::Left}); },
       [](const Engine& e) { return e.run.gameMode == kPageHistory; }},
      {"press", [](Engine& e) { e.keyPress(' '); },
       [](const Engine& e) { return e.vars.sys[sys::kAutoSpeed] != 0; }},
      {"tick", [](Engine& e) { e.timerTick(); },
       [](const Engine& e) { return e.run.waitTicks == 2; }},
      {"draw", [](Engine& e) { e.paint(); }, nullptr},
  };
  for (const Event& ev : events) {
    for (Route answer : {Route::Taken, Route::Pass}) {
      const bool passes = answer == Route::Pass;
      SCOPED_TRACE(std::string(ev.name) + (passes ? " passed" : " taken"));
      Game g;
      auto r = play(g, {{"main", kPage}}, "until-idle\n");
      Engine& e = *r.engine;
      // At the second page, so that there is an earlier page to turn back to.
      e.mouseDown({400, 300}, MouseButton::Left);
      for (int i = 0; i < 10000 && e.run.waitMode == 0; ++i) e.idlePass();
      ASSERT_EQ(e.run.waitMode, 1);
      ASSERT_GE(e.history.counter, 2);
      e.run.clickDebounce = 0;
      e.run.waitTicks = 3;
      std::vector<std::string> log;
      Probe below("below", ScreenLayer::Mode, Route::Pass, log);
      Probe top("top", ScreenLayer::Backlog, answer, log);
      e.screens.push(e, below);
      e.screens.push(e, top);
      ev.send(e);
      std::vector<std::string> expected = {std::string("top ") + ev.name};
      if (passes) expected.push_back(std::string("below ") + ev.name);
      EXPECT_EQ(log, expected);
      if (ev.storyHeard) {
        EXPECT_EQ(ev.storyHeard(e), passes);
      }
    }
  }
}

// The prompt and the panic screen take the click that a long operation holds back from
// every other screen and from the story.
TEST(Screens, OnlyAScreenThatAnswersWhileBusyHearsAClickThen) {
  for (bool answers : {true, false}) {
    SCOPED_TRACE(answers ? "answers while busy" : "waits for the story");
    Game g;
    auto r = play(g, {{"main", kPage}}, "until-idle\n");
    Engine& e = *r.engine;
    std::vector<std::string> log;
    Probe top("top", ScreenLayer::Question, Route::Pass, log);
    top.answersWhileBusy_ = answers;
    e.screens.push(e, top);
    e.run.busy = 1;
    e.mouseDown({400, 300}, MouseButton::Left);
    EXPECT_EQ(log, answers ? std::vector<std::string>{"top down"} : std::vector<std::string>{});
    EXPECT_EQ(e.run.waitMode, 1);
  }
}

// A screen of a game mode steps in the idle pass instead of the story, and only the top
// one; a screen that holds the story stops the story's step and any screen's.
TEST(Screens, TheIdlePassStepsTheTopScreenOnlyAndAHoldingScreenStopsEverything) {
  struct Case {
    const char* name;
    std::optional<std::int32_t> mode;  // the probes' game mode; none leaves the story's
    bool holds;
    std::vector<std::string> log;
    bool storyStepped;
    bool mayRest;
  };
  // A mode no screen of the game owns, so that only the probes are on the stack.
  constexpr std::int32_t kProbeMode = 4;
  const Case cases[] = {
      {"over the story", std::nullopt, false, {}, true, false},
      {"holding the story", std::nullopt, true, {}, false, true},
      {"a mode of its own", kProbeMode, false, {"top step"}, false, false},
      {"a mode of its own, holding", kProbeMode, true, {}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    auto r = play(g, {{"main", "*sleep 300\n>A\nabc\n\\\n=\n"}}, "");
    Engine& e = *r.engine;
    for (int i = 0; i < 100 && e.run.sleepTicks == 0; ++i) e.idlePass();
    const std::int32_t sleeping = e.run.sleepTicks;
    ASSERT_GT(sleeping, 1);
    std::vector<std::string> log;
    Probe below("below", ScreenLayer::Mode, Route::Pass, log);
    Probe top("top", ScreenLayer::Backlog, Route::Pass, log);
    below.mode_ = top.mode_ = c.mode;
    top.holdsStory_ = c.holds;
    e.screens.push(e, below);
    e.screens.push(e, top);
    e.idlePass();
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(e.run.sleepTicks, c.storyStepped ? sleeping - 1 : sleeping);
    EXPECT_EQ(e.idleMayRest(), c.mayRest);
  }
}

TEST(Screens, PushingSetsTheValueScriptsSeeAndPoppingPutsTheStorysBack) {
  struct Case {
    Screen& screen;
    std::int32_t RunState::*field;
    std::int32_t value;
  };
  const Case cases[] = {
      {galleryScreen(), &RunState::gameMode, kGallery},
      {recollectionScreen(), &RunState::gameMode, kRecollection},
      {endingRollScreen(), &RunState::gameMode, kEndingRoll},
      {creditsScrollScreen(), &RunState::gameMode, kCreditsScroll},
      {selectionTreeScreen(), &RunState::choiceState, kSelectionTree},
  };
  Game g;
  auto r = play(g, {{"main", kPage}}, "until-idle\n");
  Engine& e = *r.engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen.name());
    e.screens.push(e, c.screen);
    EXPECT_EQ(e.run.*c.field, c.value);
    EXPECT_EQ(e.screens.top(e), &c.screen);
    e.screens.pop(e, c.screen);
    EXPECT_EQ(e.run.*c.field, 0);
    EXPECT_EQ(e.screens.top(e), nullptr);
  }
}

// Screens opened or closed by their state alone (below this floor, or by a load) are
// found where their layer puts them, and taken off once their state says they closed.
TEST(Screens, TheStackFollowsScreensOpenedByTheirStateAlone) {
  struct Case {
    const char* name;
    std::int32_t gameMode;
    std::int32_t choiceState;
    bool prompt, panic, backlog;
    std::vector<std::string> fromTop;
  };
  const Case cases[] = {
      {"prompt over the gallery", kGallery, 0, true, false, false, {"prompt", "gallery"}},
      {"panic over the hidden window",
       kWindowHidden,
       0,
       false,
       true,
       false,
       {"panic screen", "hidden window"}},
      {"backlog over the selection tree",
       kBacklog,
       kSelectionTree,
       false,
       false,
       true,
       {"backlog", "selection tree"}},
      {"prompt over recollection and tree",
       kRecollection,
       kSelectionTree,
       true,
       false,
       false,
       {"prompt", "recollection", "selection tree"}},
      {"picture scroll", kScreenEffect, 0, false, false, false, {"picture scroll"}},
      {"page history", kPageHistory, 0, false, false, false, {"page history"}},
      {"a mode no screen owns", 4, kChoiceWindow, false, false, false, {}},
  };
  Game g;
  auto r = play(g, {{"main", kPage}}, "until-idle\n");
  Engine& e = *r.engine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    e.run.gameMode = c.gameMode;
    e.run.choiceState = c.choiceState;
    e.run.promptCode = c.prompt ? 1 : 0;
    e.panic.up = c.panic;
    e.run.backlogOpen = c.backlog;
    EXPECT_EQ(namesFromTop(e), c.fromTop);
    e.run.gameMode = kStory;
    e.run.choiceState = 0;
    e.run.promptCode = 0;
    e.panic.up = false;
    e.run.backlogOpen = false;
    EXPECT_TRUE(namesFromTop(e).empty());
  }
}

// The real screens over the story's page wait: the click or key that closes the one on
// top goes no further, neither to the screen below nor to the story.
TEST(Screens, TheClickThatClosesTheTopScreenReachesNothingBelow) {
  Game g;
  auto r = play(g, {{"main", kPage}}, "until-idle\n", "RC_MODE=4\n");
  Engine& e = *r.engine;
  ASSERT_EQ(e.run.waitMode, 1);

  e.keyPress('w');
  ASSERT_EQ(e.run.gameMode, kWindowHidden);
  e.keyPress('x');  // the right-click action, here the panic screen
  ASSERT_TRUE(e.panic.up);
  EXPECT_EQ(namesFromTop(e), (std::vector<std::string>{"panic screen", "hidden window"}));
  e.mouseDown({400, 300}, MouseButton::Left);
  EXPECT_FALSE(e.panic.up);
  EXPECT_EQ(e.run.gameMode, kWindowHidden);
  e.mouseDown({400, 300}, MouseButton::Left);
  EXPECT_EQ(e.run.gameMode, kStory);
  EXPECT_EQ(e.run.waitMode, 1);

  e.keyPress('\b');
  ASSERT_TRUE(e.run.backlogOpen);
  e.mouseDown({400, 300}, MouseButton::Left);  // over the list: no voice, nothing else
  e.timerTick();
  EXPECT_TRUE(e.run.backlogOpen);
  e.mouseDown({400, 300}, MouseButton::Right);
  EXPECT_FALSE(e.run.backlogOpen);
  EXPECT_EQ(e.run.gameMode, kStory);
  EXPECT_EQ(e.run.waitMode, 1);
  EXPECT_EQ(e.screens.top(e), nullptr);

  e.mouseDown({400, 300}, MouseButton::Left);
  EXPECT_EQ(e.run.waitMode, 0);
}

}  // namespace
}  // namespace torvan
