#include "platform/headless/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "archive/png_io.h"
#include "base/file_io.h"
#include "base/log.h"
#include "base/sjis.h"
#include "base/stop_signal.h"
#include "core/engine.h"
#include "core/state_dump.h"
#include "dialogs/dialog.h"
#include "modes/prompt.h"
#include "platform/headless/dialog_driver.h"
#include "script/choices.h"
#include "script/interpreter.h"
#include "script/variables.h"
#include "script/waits.h"

namespace torvan {

namespace {

constexpr std::int64_t kTimerMs = 55;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

}  // namespace

HeadlessHost::HeadlessHost(HeadlessOptions options) : options_(std::move(options)) {
  pending_.assign(options_.events.begin(), options_.events.end());
  frame_.resize(800, 600);
}

void HeadlessHost::start(Engine& engine) {
  engine_ = &engine;
  engine.formCreate();
  clearsAtStart_ = engine.vars.sys[sys::kClearCount];
  nextIdle_ = now_;
  nextTick_ = now_ + kTimerMs;
}

int HeadlessHost::finish() {
  if (!chooses_.empty() && !badEvents_)
    warn("events line " + std::to_string(chooses_.front().line) + ": " +
         std::to_string(chooses_.size()) + " 'choose' line(s) left with no choice to take");
  // The events are over: the player would close the window now, and what the run gained
  // (pictures seen, scenes reached, read marks) is kept as the close path keeps it.
  if (!engine_->closed()) engine_->storeGlobalData();
  engine_->formDestroy();
  if (!options_.finalStateFile.empty()) writeState(options_.finalStateFile);
  const bool startFailed = engine_->startFailed();
  engine_ = nullptr;
  if (badEvents_) return 2;
  return engineFailed_ || startFailed ? 1 : 0;
}

int HeadlessHost::run(Engine& engine) {
  start(engine);
  while (!engine.closed() && !badEvents_) {
    // Memory that ran short leaves that one thing undone; the run goes on and still
    // keeps its global data at the end.
    try {
      if (!runOnce()) break;
    } catch (const std::bad_alloc&) {
      warn("out of memory; the operation was left undone");
    }
  }
  return finish();
}

bool HeadlessHost::runOnce() {
  Engine& engine = *engine_;
  if (stopRequested()) {
    engine.endSession();
    return false;
  }
  bool more = runReadyCommands();
  if (engine.closed() || badEvents_) return false;
  if (!more && !options_.autoplay) return false;
  if (autoplayOver()) return false;

  std::int64_t target = std::min({nextIdle_, nextTick_, frontDeadline()});
  if (target > now_) now_ = target;
  if (now_ >= nextTick_) {
    serveTimer();
    checkUntilIdle();
    return true;
  }
  if (now_ >= nextIdle_) {
    nextIdle_ = engine.idlePass();
    checkUntilIdle();
    if (options_.autoplay) autoplayStep();
    if (!chooses_.empty() && !options_.autoplay) serveChoice();
  }
  return true;
}

bool HeadlessHost::runReadyCommands() {
  // A dialog that opens takes the lines after the one that opened it; once it has
  // closed, the lines that follow wait for the engine to go on from where it opened.
  Dialog* const dialog = dialogs_.empty() ? nullptr : dialogs_.back();
  while (!pending_.empty() && !badEvents_) {
    if (dialog && !dialog->isOpen()) return true;
    EventCommand& front = pending_.front();
    if (front.kind == EventCommand::Kind::Wait || front.kind == EventCommand::Kind::UntilIdle) {
      if (!frontStarted_) {
        frontStarted_ = true;
        frontDeadline_ = now_ + front.ms;
        checkUntilIdle();
        if (!frontStarted_) continue;
      }
      if (now_ < frontDeadline_) return true;
      pending_.pop_front();
      frontStarted_ = false;
      continue;
    }
    EventCommand c = std::move(front);
    pending_.pop_front();
    frontStarted_ = false;
    execute(c);
    if (engine_->closed() || badEvents_) return true;
  }
  return false;
}

std::int64_t HeadlessHost::frontDeadline() {
  if (pending_.empty() || !frontStarted_) return kNever;
  return frontDeadline_;
}

void HeadlessHost::checkUntilIdle() {
  if (pending_.empty() || !frontStarted_) return;
  if (pending_.front().kind != EventCommand::Kind::UntilIdle) return;
  // An open dialog is the player's to answer: the story waits for them. Otherwise a
  // save, a load or a sequence holding the busy flag is still the engine's work, whatever
  // wait it left standing (the panic screen's count is the player's).
  const bool busy = engine_->run.busy != 0 && !engine_->panic.up;
  if (!dialogs_.empty() ||
      (!busy && (engine_->waitingForPlayer() || engine_->storyStandsStill()))) {
    pending_.pop_front();
    frontStarted_ = false;
  }
}

void HeadlessHost::serveTimer() {
  if (now_ < nextTick_) return;
  nextTick_ += kTimerMs * ((now_ - nextTick_) / kTimerMs + 1);
  engine_->timerTick();
}

void HeadlessHost::execute(const EventCommand& c) {
  Engine& e = *engine_;
  using K = EventCommand::Kind;
  if (c.kind == K::Dialog) {
    if (dialogs_.empty()) return failLine(c.line, "no dialog is open");
    DialogDriveResult r = driveDialog(*dialogs_.back(), c);
    if (r.kind == DialogDriveResult::Kind::Bad) return failLine(c.line, r.message);
    if (r.kind == DialogDriveResult::Kind::Refused)
      warn("events line " + std::to_string(c.line) + ": " + r.message);
    return;
  }
  // A modal dialog keeps the game window's input from the engine, as on the desktop.
  const bool input = c.kind == K::Click || c.kind == K::Press || c.kind == K::Release ||
                     c.kind == K::Move || c.kind == K::Wheel || c.kind == K::Key ||
                     c.kind == K::Menu || c.kind == K::Quit;
  if (input && !dialogs_.empty()) {
    warn("events line " + std::to_string(c.line) + ": the dialog '" + dialogs_.back()->caption() +
         "' is open; only dialog lines reach it");
    return;
  }
  switch (c.kind) {
    case K::Click:
      cursor_ = c.at;
      e.mouseDown(c.at, c.button);
      e.mouseUp(c.at, c.button);
      break;
    case K::Press:
      cursor_ = c.at;
      e.mouseDown(c.at, c.button);
      break;
    case K::Release:
      cursor_ = c.at;
      e.mouseUp(c.at, c.button);
      break;
    case K::Move:
      cursor_ = c.at;
      e.mouseMove(c.at);
      break;
    case K::Wheel:
      e.wheel(c.wheel);
      break;
    case K::Key:
      if (c.keyAction != EventCommand::KeyAction::Up) {
        e.keyDown(c.key);
        if (char ch = keyCharacter(c.key)) e.keyPress(ch);
      }
      if (c.keyAction != EventCommand::KeyAction::Down) e.keyUp(c.key);
      break;
    case K::Answer:
      answers_.push_back(c.answer);
      break;
    case K::Choose:
      chooses_.push_back(c);
      break;
    case K::Menu: {
      // No menu is open: the caption names a tool-strip button.
      struct Named {
        const char* caption;
        ToolButton button;
        bool ToolStripState::*enabled;
      };
      static const Named kButtons[] = {
          {"終了", ToolButton::Quit, &ToolStripState::quit},
          {"ロード", ToolButton::Load, &ToolStripState::load},
          {"セーブ", ToolButton::Save, &ToolStripState::save},
          {"設定", ToolButton::Settings, &ToolStripState::settings},
          {"セーブ編集", ToolButton::SaveEdit, &ToolStripState::saveEdit},
      };
      bool found = false;
      for (const Named& b : kButtons) {
        if (c.text != b.caption) continue;
        found = true;
        bool visible = b.button != ToolButton::SaveEdit || toolStrip_.saveEditVisible;
        if (visible && toolStrip_.*b.enabled)
          e.toolButton(b.button);
        else
          warn("events line " + std::to_string(c.line) + ": tool-strip button '" + c.text +
               "' is not enabled");
      }
      if (!found)
        warn("events line " + std::to_string(c.line) + ": no open menu and no tool-strip button '" +
             c.text + "'");
      break;
    }
    case K::Screenshot:
      writeScreenshot(c.text);
      break;
    case K::State:
      writeState(c.text);
      break;
    case K::Quit:
      requestClose();
      break;
    case K::Wait:
    case K::UntilIdle:
    case K::Dialog:
      break;
  }
}

void HeadlessHost::failLine(int line, const std::string& why) {
  std::fprintf(stderr, "torvan: events line %d: %s\n", line, why.c_str());
  badEvents_ = true;
}

void HeadlessHost::showDialog(Dialog& dialog) {
  if (!engine_) {
    dialog.key(DialogKey::Esc);
    return;
  }
  dialogs_.push_back(&dialog);
  // A stop signal leaves the dialog to the run loop, which ends the session.
  while (dialog.isOpen() && !badEvents_ && !engine_->closed() && !stopRequested()) {
    const bool more = runReadyCommands();
    if (!dialog.isOpen() || badEvents_ || engine_->closed()) break;
    if (!more) {
      leaveDialog(dialog);
      break;
    }
    // Time runs while the player looks at the dialog: the timer ticks, and a wait line
    // passes. The idle pass waits for the dialog, as on the desktop.
    const std::int64_t target = std::min(nextTick_, frontDeadline());
    if (target > now_) now_ = target;
    serveTimer();
    checkUntilIdle();
  }
  dialogs_.pop_back();
}

void HeadlessHost::leaveDialog(Dialog& dialog) {
  dialog.key(DialogKey::Esc);
  if (dialog.isOpen() && options_.autoplay) dialog.key(DialogKey::Enter);
}

const EventCommand* HeadlessHost::takeAnswerLine(bool wantMenu) {
  if (pending_.empty() || frontStarted_) return nullptr;
  const EventCommand& c = pending_.front();
  // A menu takes only a menu line: an answer after it is left for the box it answers.
  const EventCommand::Kind wanted =
      wantMenu ? EventCommand::Kind::Menu : EventCommand::Kind::Answer;
  if (c.kind != wanted) return nullptr;
  answerLine_ = c;
  pending_.pop_front();
  return &answerLine_;
}

void HeadlessHost::present(const Surface& screen, const Rect& area) {
  int x0 = std::max(0, area.x), y0 = std::max(0, area.y);
  int x1 = std::min({area.x + area.w, screen.width, frame_.width});
  int y1 = std::min({area.y + area.h, screen.height, frame_.height});
  for (int y = y0; y < y1; ++y)
    std::memcpy(frame_.row(y) + x0 * 3, screen.row(y) + x0 * 3,
                static_cast<std::size_t>(x1 - x0) * 3);
  if (offset_.x || offset_.y) shiftFrame();
}

void HeadlessHost::setWindowOffset(int dx, int dy) {
  offset_ = {dx, dy};
  if (offset_.x || offset_.y) shiftFrame();
}

void HeadlessHost::shiftFrame() {
  shifted_.resize(frame_.width, frame_.height);
  shifted_.fill(0, 0, 0);
  copyRect(shifted_, offset_.x, offset_.y, frame_, 0, 0, frame_.width, frame_.height);
}

void HeadlessHost::pumpEvents() {
  if (!engine_) return;
  runReadyCommands();
  serveTimer();
}

void HeadlessHost::sleep(int ms) {
  if (ms > 0) now_ += ms;
}

MessageAnswer HeadlessHost::messageBox(std::string_view, std::string_view, MessageIcon,
                                       MessageButtons buttons) {
  MessageAnswer a = MessageAnswer::Ok;
  if (!answers_.empty()) {
    a = answers_.front();
    answers_.pop_front();
  } else if (engine_) {
    if (const EventCommand* c = takeAnswerLine(false)) a = c->answer;
  }
  return buttons == MessageButtons::Ok ? MessageAnswer::Ok : a;
}

bool HeadlessHost::enterFullScreen(int mode) {
  fullScreenMode_ = mode;
  return true;
}

int HeadlessHost::popupMenu(const std::vector<MenuItem>& items, Point desktop) {
  menusShown_.push_back({items, desktop});
  const EventCommand* c = takeAnswerLine(true);
  if (!c || c->kind != EventCommand::Kind::Menu) return -1;
  for (const MenuItem& item : items) {
    if (!item.visible || item.caption != c->text) continue;
    if (item.enabled) return item.id;
    warn("events line " + std::to_string(c->line) + ": menu item '" + c->text + "' is disabled");
    return -1;
  }
  warn("events line " + std::to_string(c->line) + ": the open menu has no item '" + c->text + "'");
  return -1;
}

void HeadlessHost::requestClose() {
  if (engine_ && !engine_->closed() && engine_->formCloseQuery()) engine_->markClosed();
}

bool HeadlessHost::autoplayOver() {
  const Engine& e = *engine_;
  if (!options_.autoplay || e.run.firstStep) return false;
  if (!autoplayEnd_.empty()) return true;
  // A finished game goes back to its title, where the first item starts the story again:
  // autoplay has played everything once the title's menu is back after a clear.
  const bool titleAfterClear = e.vars.sys[sys::kClearCount] != clearsAtStart_ &&
                               e.screens.storyOnTop(e) && e.run.choiceState != 0 &&
                               e.script.depth == 0 &&
                               equalsNoCase(e.script.currentName(), kTitleScenario);
  if (e.storyStandsStill())
    autoplayEnd_ = "still";
  else if (titleAfterClear)
    autoplayEnd_ = "title";
  else if (now_ >= options_.autoplayLimitMs)
    autoplayEnd_ = "limit";
  return !autoplayEnd_.empty();
}

void HeadlessHost::autoplayStep() {
  Engine& e = *engine_;
  auto& sys = e.vars.sys;
  if (!e.run.firstStep && sys[sys::kAutoSpeed] == 0)
    sys[sys::kAutoSpeed] = sys[sys::kLastAutoSpeed] ? sys[sys::kLastAutoSpeed] : 5;
  if (isPageWait(e.run.waitMode) && !isPageWait(lastWaitMode_) && !options_.screenshotDir.empty()) {
    char name[32];
    std::snprintf(name, sizeof name, "/page-%04d.png", ++screenshotCount_);
    writeScreenshot(options_.screenshotDir + name);
  }
  lastWaitMode_ = e.run.waitMode;

  // Auto mode never takes a choice or ends a click-waiting sleep: autoplay clicks as a
  // player would, on the first choice that can be clicked, once the debounce allows.
  if (!e.screens.storyOnTop(e) || e.run.busy || e.run.clickDebounce != 0) return;
  if (autoplayOver()) return;
  if (e.run.choiceState != 0) {
    serveChoice();
  } else if (e.run.sleepTicks == -1) {
    e.mouseDown(cursor_, MouseButton::Left);
    e.mouseUp(cursor_, MouseButton::Left);
  }
}

void HeadlessHost::serveChoice() {
  Engine& e = *engine_;
  if (!e.screens.storyOnTop(e) || e.run.busy || e.run.clickDebounce != 0) return;
  if (e.run.choiceState == 0) return;
  const int count = e.script.choices.count;
  std::optional<Point> at;
  int item = 0;
  if (!chooses_.empty()) {
    const EventCommand c = chooses_.front();
    chooses_.pop_front();
    item = c.choice;
    at = choicePoint(e, item);
    if (!at)
      warn("events line " + std::to_string(c.line) + ": the choice on offer has no item " +
           std::to_string(item) + " to click (it has " + std::to_string(count) + ")");
  }
  for (int i = 1; !at && options_.autoplay && i <= count; ++i)
    if ((at = choicePoint(e, i))) item = i;
  if (!at) return;
  choicesTaken_.push_back({e.script.currentName(), e.script.pc, count, item});
  cursor_ = *at;
  e.mouseMove(*at);
  e.mouseDown(*at, MouseButton::Left);
  e.mouseUp(*at, MouseButton::Left);
}

void HeadlessHost::writeState(const std::string& file) {
  Json dump = takeStateObject(*engine_);
  if (!choicesTaken_.empty() || !autoplayEnd_.empty()) {
    // The host's own record joins the engine's dump: which items of which choices it
    // took (scenario, offset, count, item), in order, and why autoplay ended.
    if (!autoplayEnd_.empty()) dump["autoplayEnd"] = autoplayEnd_;
    Json taken = Json::array();
    for (const TakenChoice& t : choicesTaken_)
      taken.push_back(Json::object({{"scenario", sjisToUtf8(t.scenario)},
                                    {"offset", t.offset},
                                    {"count", t.count},
                                    {"item", t.item}}));
    dump["choicesTaken"] = taken;
  }
  const std::string json = jsonText(dump);
  if (Status s = writeFileAtomic(
          file, ByteSpan(reinterpret_cast<const std::uint8_t*>(json.data()), json.size()));
      !s)
    warn(s.error());
}

void HeadlessHost::writeScreenshot(const std::string& file) {
  if (Status s = writePng(file, frame()); !s) warn(s.error());
}

}  // namespace torvan
