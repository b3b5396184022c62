// The headless host: a virtual clock, input and answers from an events file, and
// screenshots and state dumps on request. No display, no sound device, no wall-clock
// waits: sleeping advances virtual time at once, and the idle pass and the 55 ms timer
// run on virtual time exactly as they would on wall time.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "base/host.h"
#include "base/surface.h"
#include "platform/headless/event_script.h"

namespace torvan {

class Engine;

struct HeadlessOptions {
  std::vector<EventCommand> events;
  bool autoplay = false;
  std::string screenshotDir;   // autoplay screenshots go here
  std::string finalStateFile;  // written when the run ends, however it ends
  std::int64_t autoplayLimitMs = 30 * 60 * 1000;
};

class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HeadlessOptions options);

  // Creates the window's engine state and runs until the events end, the window closes
  // or autoplay finishes. Returns the process exit code: 2 when a line of the events
  // file could not be carried out (a dialog line naming nothing of the open dialog).
  int run(Engine& engine);
  // run in two halves, for driving the engine by hand in between: start creates the
  // window's engine state; finish ends the run as run does and returns its exit code.
  void start(Engine& engine);
  int finish();

  // The screen as the player would see it and a screenshot shows it: the picture last
  // presented, moved by a shake's offset (the strip it uncovers black).
  const Surface& frame() const { return offset_.x || offset_.y ? shifted_ : frame_; }
  bool fullScreen() const { return fullScreenMode_ != 0; }
  const ToolStripState& toolStrip() const { return toolStrip_; }
  // Every popup menu opened so far, as the engine offered it.
  struct ShownMenu {
    std::vector<MenuItem> items;
    Point at;  // desktop position
  };
  const std::vector<ShownMenu>& menusShown() const { return menusShown_; }
  // Why autoplay ended the run: "still" (the story stands still), "title" (the title's
  // menu came back after the game was cleared in this run), "limit" (the time limit);
  // empty while it goes on, and without autoplay.
  const std::string& autoplayEnd() const { return autoplayEnd_; }

  void present(const Surface& screen, const Rect& area) override;
  void pumpEvents() override;
  std::int64_t tickCount() override { return now_; }
  void sleep(int ms) override;
  MessageAnswer messageBox(std::string_view caption, std::string_view text, MessageIcon icon,
                           MessageButtons buttons) override;
  Point cursorPos() override { return cursor_; }
  void setCursorPos(Point scene) override { cursor_ = scene; }
  void setWindowOffset(int dx, int dy) override;
  Point desktopSize() override { return {1920, 1080}; }
  void placeWindow(int left, int top) override { window_ = {left, top}; }
  // No frame and no scaling: the scene starts at the window's corner.
  Point sceneToDesktop(Point scene) override { return {window_.x + scene.x, window_.y + scene.y}; }
  bool enterFullScreen(int mode) override;
  void leaveFullScreen() override { fullScreenMode_ = 0; }
  void setToolStrip(const ToolStripState& state) override { toolStrip_ = state; }
  int popupMenu(const std::vector<MenuItem>& items, Point desktop) override;
  void showDialog(Dialog& dialog) override;
  void requestClose() override;

 private:
  // One turn of run: false when the run is over.
  bool runOnce();
  // Runs every command that can run now. Returns false once the events are used up.
  bool runReadyCommands();
  // Executes one instant command (input, answer, screenshot, ...).
  void execute(const EventCommand& c);
  // The deadline of the command at the front, or a far time when it has none.
  std::int64_t frontDeadline();
  // Serves a due timer tick; several missed ticks coalesce into one.
  void serveTimer();
  // The until-idle at the front ends when the story waits for the player.
  void checkUntilIdle();
  // A box or menu that opens with no answer queued takes the line that comes next when
  // that line answers it ("answer" for boxes, "menu" for menus); otherwise nullptr.
  const EventCommand* takeAnswerLine(bool wantMenu);
  void autoplayStep();
  // True once autoplay has nothing more to play; records why in autoplayEnd_.
  bool autoplayOver();
  // Takes the choice on offer once the click debounce allows: the next queued
  // "choose" item, or with autoplay the first item that can be clicked.
  void serveChoice();
  // A line that cannot be carried out: the message on stderr, and the run ends with 2.
  void failLine(int line, const std::string& why);
  // A dialog the events file leaves open: closed as with Esc; in autoplay, where no
  // file speaks for the player, its default button is pressed when Esc does not close it.
  void leaveDialog(Dialog& dialog);
  void writeState(const std::string& file);
  void writeScreenshot(const std::string& file);
  // Rebuilds shifted_ from frame_ at the offset.
  void shiftFrame();
  std::string outputPath(const std::string& file) const;

  HeadlessOptions options_;
  Engine* engine_ = nullptr;
  std::deque<EventCommand> pending_;
  bool frontStarted_ = false;
  std::int64_t frontDeadline_ = 0;
  std::deque<MessageAnswer> answers_;
  std::deque<EventCommand> chooses_;
  // Every choice the host took for the player, written into its state dumps so that a
  // playthrough can show which items of which choices it has been through.
  struct TakenChoice {
    std::string scenario;
    std::int32_t offset = 0;  // where the story stood when the choice was offered
    int count = 0;
    int item = 0;
  };
  std::vector<TakenChoice> choicesTaken_;
  std::string autoplayEnd_;
  std::int32_t clearsAtStart_ = 0;  // the clear count (SYS 100) when the run began

  std::int64_t now_ = 0;
  std::int64_t nextTick_ = 55;
  std::int64_t nextIdle_ = 0;
  Surface frame_;    // as presented
  Surface shifted_;  // frame_ moved by offset_, while that is not 0, 0
  Point cursor_;
  Point offset_;
  Point window_;
  int fullScreenMode_ = 0;
  ToolStripState toolStrip_;
  std::vector<ShownMenu> menusShown_;
  EventCommand answerLine_;
  int screenshotCount_ = 0;
  std::int32_t lastWaitMode_ = 0;
  bool engineFailed_ = false;
  bool badEvents_ = false;
  std::vector<Dialog*> dialogs_;  // open dialogs, the innermost last
};

}  // namespace torvan
