// The WebHost's loop: the frame callback's pace for the idle pass and Timer1, the rests
// while the story waits, and the page's input handed to the engine. It follows the
// desktop window's rules (platform/qt/main_window.cpp) on a browser's clock.
#include <algorithm>
#include <exception>

#include "base/log.h"
#include "core/host_call.h"
#include "core/main_loop.h"
#include "core/state_dump.h"
#include "graphics/present.h"
#include "platform/web/dom_keys.h"
#include "platform/web/page_bridge.h"
#include "platform/web/web_host.h"

namespace torvan {

namespace {

// The longest a pass is put off; a pass is never due later than this.

MouseButton buttonOf(const Json& e) {
  return e.value("button", 0) == 2 ? MouseButton::Right : MouseButton::Left;
}

Point pointOf(const Json& e) {
  return {e.value("x", 0), e.value("y", 0)};
}

}  // namespace

template <class F>
bool WebHost::call(F&& f) {
  if (!engine_ || failed_) return false;
  if (depth_ == 0) rest_.beforeCall(*engine_, tickCount());
  ++depth_;
  callEngine(f, [this](const std::string& why) { fail(why); });
  --depth_;
  if (depth_ == 0 && rest_.resting()) {
    const bool stopped = !running_ || failed_ || engine_->closed();
    if (std::optional<std::int64_t> due = rest_.afterCall(*engine_, tickCount(), stopped))
      nextPass_ = *due;
  }
  return !failed_;
}

void WebHost::fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  running_ = false;
  // The engine's state is unknown after an exception, so the game ends here rather
  // than run on with it.
  messageBox(kGameTitle, why, MessageIcon::Stop, MessageButtons::Ok);
}

int WebHost::run(Engine& engine) {
  engine_ = &engine;
  bool created = call([&] { engine.formCreate(); });
  if (!created || engine.startFailed()) {
    engine_ = nullptr;
    page::ended(failed_ ? "start" : "closed");
    return 1;
  }
  running_ = !engine.closed();
  nextTick_ = tickCount() + kTimerMs;
  nextPass_ = tickCount();
  while (running_ && !engine.closed()) loopOnce();
  const bool ok = !failed_;
  if (ok) {
    try {
      engine.formDestroy();
    } catch (const std::exception& e) {
      warn(std::string("closing: ") + e.what());
    }
  }
  engine_ = nullptr;
  page::ended(ok ? "" : "failed");
  return ok ? 0 : 1;
}

void WebHost::loopOnce() {
  page::awaitFrame();
  lastYield_ = page::now();
  drainEvents();
  serveTouch();
  serveTimer();
  if (keepGlobalData_) {
    keepGlobalData_ = false;
    call([&] { engine_->storeGlobalData(); });
  }
  serveDump();
  if (closeRequested_) closeQuery();
  if (!running_ || engine_->closed()) return;
  if (fastSkip_ || fastSkipping(*engine_)) {
    runFastSkipSlice();
    return;
  }
  if (!rest_.resting() && tickCount() >= nextPass_) runIdlePass();
}

void WebHost::runIdlePass() {
  const std::int64_t start = tickCount();
  std::int64_t due = 0;
  if (!call([&] { due = engine_->idlePass(); })) return;
  if (!running_ || engine_->closed()) return;
  // Waiting for the player or the timer: no pass runs until an event needs one.
  if (rest_.afterPass(*engine_, start)) return;
  nextPass_ = std::min(due, tickCount() + kLongestIdleWaitMs);
}

void WebHost::runFastSkipSlice() {
  if (!fastSkip_) {
    fastSkip_ = true;
    const std::int64_t now = tickCount();
    skipSchedule_ = StorySchedule{now, now + kTimerMs};
  }
  bool goesOn = false;
  holdPictures_ = true;
  const StoryClockJump jump = [this](std::int64_t ms) { lead_ += ms; };
  const bool ok = call([&] { goesOn = runFastSkip(*engine_, skipSchedule_, jump); });
  holdPictures_ = false;
  if (!ok || !running_ || engine_->closed()) return;
  call([&] { presentWindow(*this, engine_->surfaces); });
  if (goesOn) return;  // the next slice at the next frame, after the paint and the input
  fastSkip_ = false;
  rest_.stop();
  nextTick_ = tickCount() + kTimerMs;
  nextPass_ = skipSchedule_.nextPass;
}

void WebHost::serveTimer() {
  if (!running_ || inTick_ || !engine_) return;
  // A fast skip runs the ticks on its own schedule; a sequence inside it still gets them.
  if (fastSkip_ && depth_ == 0) return;
  const std::int64_t now = tickCount();
  if (now < nextTick_) return;
  // Ticks missed while the tab slept come as one, as a window's timer gives them.
  nextTick_ = std::max(nextTick_ + kTimerMs, now + 1);
  inTick_ = true;
  call([&] { engine_->timerTick(); });
  inTick_ = false;
}

void WebHost::modalWait() {
  page::awaitFrame();
  lastYield_ = page::now();
  serveTimer();
  serveDump();
}

void WebHost::serveDump() {
  if (!engine_ || !page::dumpWanted()) return;
  // The state dump, and whether the story waits for the reader (the moment a test
  // clicks, as the headless runner's until-idle waits for it). A dialog or box that is
  // open shows in the dump; the story is not waiting for a click then.
  Json answer = Json::object();
  call([&] {
    answer["waitingForPlayer"] = depth_ == 1 && engine_->waitingForPlayer() && !engine_->run.busy;
    answer["state"] = takeStateObject(*engine_);
  });
  page::dumpReady(jsonText(answer));
}

void WebHost::closeQuery() {
  closeRequested_ = false;
  bool allow = false;
  if (!call([&] { allow = engine_->formCloseQuery(); })) return;
  if (!allow) return;
  engine_->markClosed();
  running_ = false;
}

void WebHost::drainEvents() {
  while (engine_ && !failed_) {
    std::optional<Json> e = page::nextEvent();
    if (!e) return;
    handleEvent(*e);
  }
}

void WebHost::handleEvent(const Json& e) {
  const std::string type = e.value("type", std::string());
  if (type == "move") {
    cursor_ = pointOf(e);
    call([&] { engine_->mouseMove(cursor_); });
  } else if (type == "down" || type == "up") {
    cursor_ = pointOf(e);
    const MouseButton b = buttonOf(e);
    call([&] {
      if (type == "down")
        engine_->mouseDown(cursor_, b);
      else
        engine_->mouseUp(cursor_, b);
    });
  } else if (type == "wheel") {
    const int step = e.value("step", 0);
    if (step) call([&] { engine_->wheel(step); });
  } else if (type == "keydown" || type == "keyup") {
    const std::string key = e.value("key", std::string());
    const std::string code = e.value("code", std::string());
    const bool repeat = e.value("repeat", false);
    if (type == "keyup") {
      if (auto k = domGameKey(key, code)) call([&] { engine_->keyUp(*k); });
      return;
    }
    if (repeat && !domActsOnRepeat(key)) return;
    const auto k = domGameKey(key, code);
    const char ch = domGameCharacter(key, code, e.value("ctrl", false), e.value("alt", false));
    if (!k && !ch) return;
    call([&] {
      if (k) engine_->keyDown(*k);
      if (ch) engine_->keyPress(ch);
    });
  } else if (type == "tool") {
    const int which = e.value("button", -1);
    if (which >= 0 && which <= static_cast<int>(ToolButton::SaveEdit))
      call([&] { engine_->toolButton(static_cast<ToolButton>(which)); });
  } else if (type == "touch") {
    handleTouch(e);
  } else if (type == "fullscreen") {
    // The page left full screen by itself (Esc, the browser's own control): the engine's
    // display state follows, so what it places by the layout finds the strip.
    if (!e.value("on", false)) {
      engine_->display.fullScreen = 0;
      engine_->display.mode = 0;
    }
  } else if (type == "hidden") {
    // The tab was hidden, which may be the last the page sees before it is closed: what
    // the reader gained is kept, as the window's close keeps it, once the engine is free.
    keepGlobalData_ = true;
  }
}

void WebHost::handleTouch(const Json& e) {
  std::vector<TouchFinger> fingers;
  for (const Json& f : e.value("fingers", Json::array()))
    fingers.push_back(
        {{f.value("x", 0.0), f.value("y", 0.0)}, {f.value("fromX", 0.0), f.value("fromY", 0.0)}});
  const std::string phase = e.value("phase", std::string());
  const auto now = static_cast<std::int64_t>(page::now());
  TouchOutcome out;
  if (phase == "start")
    touch_.begin(fingers, now);
  else if (phase == "move")
    touch_.update(fingers);
  else if (phase == "end")
    out = touch_.end(fingers, now);
  else
    touch_.cancel();
  serveTouch();
  bool onPicture = true;
  const Point scene = page::pageToScene(out.at.x, out.at.y, onPicture);
  auto click = [&](MouseButton b) {
    cursor_ = scene;
    call([&] {
      engine_->mouseMove(scene);
      engine_->mouseDown(scene, b);
      engine_->mouseUp(scene, b);
    });
  };
  switch (out.gesture) {
    case TouchGesture::Tap:
      // The bars beside the picture are out of the story's way: a tap there is the
      // right button, for a reader with no other way to it.
      click(onPicture ? MouseButton::Left : MouseButton::Right);
      break;
    case TouchGesture::TwoFingerTap:
      call([&] { engine_->gamepadButton(PadButton::Start, true); });
      break;
    case TouchGesture::SwipeUp:
      call([&] { engine_->wheel(+1); });
      break;
    case TouchGesture::LongPress:
    case TouchGesture::None:
      break;
  }
}

void WebHost::serveTouch() {
  const auto now = static_cast<std::int64_t>(page::now());
  if (touch_.mayLongPress() && now - touch_.pressedSince() >= TouchReader::kLongPressMs) {
    const TouchOutcome out = touch_.longPressDue();
    bool onPicture = true;
    const Point scene = page::pageToScene(out.at.x, out.at.y, onPicture);
    cursor_ = scene;
    call([&] {
      engine_->mouseMove(scene);
      engine_->mouseDown(scene, MouseButton::Right);
      engine_->mouseUp(scene, MouseButton::Right);
    });
  }
  const bool ring = touch_.ringShown(now);
  if (ring || ringShown_)
    page::touchRing(ring, touch_.ringAt().x, touch_.ringAt().y, touch_.ringProgress(now));
  ringShown_ = ring;
}

}  // namespace torvan
