// One run of the game on the desktop: the window, its host and the engine, created in
// that order and wired together. runQtShell uses it inside QApplication; tests drive it
// directly.
#pragma once

#include <memory>

#include "core/engine.h"
#include "platform/qt/main_window.h"
#include "platform/qt/page_voice.h"
#include "platform/qt/qt_host.h"
#include "platform/qt/scene_filter.h"

namespace torvan {

// How the desktop shows the game, for this run only (nothing of it is stored).
struct ShellOptions {
  ScaleFilter filter = ScaleFilter::Sharp;
  // The window at start-up shows the scene this many times its size; 0 keeps 1:1.
  double scale = 0;
  // Each finished page goes to the clipboard (--text-out-clipboard).
  bool textOutClipboard = false;
};

class Gamepads;

class GameSession {
 public:
  explicit GameSession(const EngineOptions& options, const ShellOptions& shell = {});
  ~GameSession();
  GameSession(const GameSession&) = delete;
  GameSession& operator=(const GameSession&) = delete;

  // Window creation (the engine's formCreate, whose messages may show before the
  // window), then the window is shown and Timer1 and the idle passes start.
  void start();
  // The window is going away: the loops stop and the engine's formDestroy runs, once.
  void finish();

  // formCreate threw, or an exception later ended the game.
  bool failed() const { return createFailed_ || window_.failed(); }

  MainWindow& window() { return window_; }
  QtHost& host() { return host_; }
  Engine& engine() { return engine_; }

 private:
  MainWindow window_;
  ShellOptions shell_;
  QtHost host_;
  Engine engine_;
  ClipboardPages clipboard_;
  SpeechReader reader_{engine_};
  // Opened at the first timer tick, off the start-up path; null without SDL2.
  std::unique_ptr<Gamepads> pads_;
  // Ticks (55 ms) between looks for a newly plugged pad while none is connected.
  static constexpr unsigned kPadLookEveryTicks = 8;
  unsigned padIdleTicks_ = 0;
  void pollPads();
  bool started_ = false;
  bool finished_ = false;
  bool createFailed_ = false;
};

}  // namespace torvan
