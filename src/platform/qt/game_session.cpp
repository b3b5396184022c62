#include "platform/qt/game_session.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "core/read_aloud.h"
#include "platform/qt/screen_widget.h"
#ifdef TORVAN_HAVE_GAMEPAD
#include "platform/gamepad/gamepads.h"
#include "platform/gamepad/pad_devices.h"
#include "platform/qt/pad_shell_keys.h"
#endif

namespace torvan {

GameSession::GameSession(const EngineOptions& options, const ShellOptions& shell)
    : window_(), shell_(shell), host_(window_), engine_(host_, options) {
  window_.gameScreen()->setFilter(shell.filter);
  window_.attach(&engine_);
  window_.setTimerHook([this] { pollPads(); });
  engine_.textOut.reader = &reader_;
  engine_.textOut.listeners.push_back(&reader_);
  if (shell.textOutClipboard) engine_.textOut.listeners.push_back(&clipboard_);
}

GameSession::~GameSession() {
  finish();
  window_.attach(nullptr);
  engine_.textOut.listeners.clear();
  engine_.textOut.reader = nullptr;
}

#ifdef TORVAN_HAVE_GAMEPAD
void GameSession::pollPads() {
  // With no pad plugged in, look for one about twice a second: the hot-plug check on
  // every tick cost as much as the rest of a tick waiting at a page. SDL is loaded only
  // once the kernel lists a device that may be a pad.
  const bool look = padIdleTicks_++ % kPadLookEveryTicks == 0;
  if (!pads_) {
    if (!look || !padMayBePlugged()) return;
    pads_ = std::make_unique<Gamepads>();
  }
  if (pads_->connected() == 0 && !look) return;
  for (const PadEvent& e : pads_->poll()) {
    if (e.down && padToShell(e.button)) continue;
    window_.padButton(e.button, e.down);
  }
}
#else
class Gamepads {};
void GameSession::pollPads() {}
#endif

void GameSession::start() {
  if (started_) return;
  started_ = true;
  try {
    engine_.formCreate();
  } catch (const std::exception& e) {
    // Nothing runs yet, so the message stands alone and the run ends.
    QMessageBox::critical(nullptr, window_.windowTitle(), QString::fromLocal8Bit(e.what()));
    finished_ = true;
    createFailed_ = true;
    window_.attach(nullptr);
    return;
  }
  applyReadAloudSetting(engine_);
  // After formCreate, which placed the window where the settings keep it.
  if (shell_.scale > 0) window_.setSceneScale(shell_.scale);
  window_.show();
  window_.startLoop();
}

void GameSession::finish() {
  if (!started_ || finished_) return;
  finished_ = true;
  window_.stopLoop();
  try {
    engine_.formDestroy();
  } catch (const std::exception&) {
    // Leaving full screen failed on the way out; the window goes away regardless.
  }
}

}  // namespace torvan
