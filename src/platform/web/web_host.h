// The Host in a web browser: the engine's pictures go to the page's <canvas>, its
// message boxes, menus and dialogs to plain HTML on the page, and its input comes from
// the page's event queue. The engine runs on the browser's main thread, compiled with
// ASYNCIFY: where the engine waits (sleep, a modal box, a long operation pumping
// events) its stack is suspended and the browser runs on, so the engine code is the
// same as on the desktop.
//
// The pace: the idle pass and Timer1 are served from the browser's frame callback
// (requestAnimationFrame), on the same clock and with the same rests as the desktop
// window, so a page that waits for the reader costs one look per frame and no more.
#pragma once

#include <cstdint>
#include <vector>

#include "base/host.h"
#include "base/touch_reader.h"
#include "core/engine.h"
#include "core/fast_skip.h"
#include "core/idle_rest.h"
#include "core/json_text.h"

namespace torvan {

class WebHost : public Host {
 public:
  static constexpr int kTimerMs = 55;

  WebHost();

  // Runs the game until it closes or fails: formCreate, the loop, formDestroy.
  // Returns the exit code (1 when the game could not start or failed).
  int run(Engine& engine);

  void present(const Surface& screen, const Rect& area) override;
  void pumpEvents() override;
  std::int64_t tickCount() override;
  void sleep(int ms) override;
  MessageAnswer messageBox(std::string_view caption, std::string_view text, MessageIcon icon,
                           MessageButtons buttons) override;
  Point cursorPos() override { return cursor_; }
  // The browser cannot move the pointer: the engine's idea of it moves instead.
  void setCursorPos(Point scene) override { cursor_ = scene; }
  void setWindowOffset(int dx, int dy) override;
  Point desktopSize() override;
  void placeWindow(int, int) override {}
  Point sceneToDesktop(Point scene) override;
  bool enterFullScreen(int mode) override;
  void leaveFullScreen() override;
  void setToolStrip(const ToolStripState& state) override;
  int popupMenu(const std::vector<MenuItem>& items, Point desktop) override;
  void showDialog(Dialog& dialog) override;
  void requestClose() override { closeRequested_ = true; }

 private:
  // web_loop.cpp: the loop, its pace and the input.
  template <class F>
  bool call(F&& f);
  void fail(const std::string& why);
  void loopOnce();
  void runIdlePass();
  void runFastSkipSlice();
  void serveTimer();
  void serveTouch();
  // Answers the page's request for a state dump (the test's hook), if it made one.
  void serveDump();
  // Hands every queued input event to the engine.
  void drainEvents();
  void handleEvent(const Json& e);
  void handleTouch(const Json& e);
  void closeQuery();
  // One turn of a modal box's loop: the frame, Timer1's ticks, nothing of the input.
  void modalWait();

  Engine* engine_ = nullptr;
  bool running_ = false;
  bool failed_ = false;
  bool closeRequested_ = false;
  bool keepGlobalData_ = false;
  int depth_ = 0;
  bool inTick_ = false;
  IdleRest rest_;
  std::int64_t nextPass_ = 0;
  std::int64_t nextTick_ = 0;
  bool fastSkip_ = false;
  StorySchedule skipSchedule_;
  // Present calls during a fast-skip slice are shown once, at its end.
  bool holdPictures_ = false;
  double lastYield_ = 0;
  int dialogLevel_ = 0;

  double clockStart_ = 0;
  std::int64_t lead_ = 0;  // how far a fast skip moved the story clock ahead
  Point cursor_;
  TouchReader touch_;
  bool ringShown_ = false;
  std::vector<std::uint8_t> rgba_;  // the scene as the canvas takes it
};

}  // namespace torvan
