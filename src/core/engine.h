// The engine object: it owns every subsystem's state from window creation to
// destruction and reaches the outside only through the Host.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archive/archives.h"
#include "base/host.h"
#include "base/input.h"
#include "base/random.h"
#include "core/run_state.h"
#include "core/settings.h"
#include "dialogs/dialog_state.h"
#include "frame/frame_room.h"
#include "graphics/script_objects.h"
#include "graphics/surfaces.h"
#include "modes/extra_screens.h"
#include "modes/panic_screen.h"
#include "modes/prompt.h"
#include "modes/quick_buttons.h"
#include "modes/roll_state.h"
#include "modes/scene_rewind.h"
#include "modes/screen_stack.h"
#include "save/global_data.h"
#include "script/script_state.h"
#include "script/story_frame.h"
#include "script/variables.h"
#include "sound/audio_opening.h"
#include "sound/mixer.h"
#include "sound/sound_output.h"
#include "sound/sound_state.h"
#include "sound/sound_system.h"
#include "text/backlog.h"
#include "text/glyph_font.h"
#include "text/message_window.h"
#include "text/page_history.h"
#include "text/text_log.h"
#include "text/text_out.h"
#include "text/text_page.h"
#include "text/text_room.h"
#include "text/translation_state.h"

namespace torvan {

struct EngineOptions {
  std::string gameDir = ".";          // archives and "panic.bmp" are read here
  std::string saveDir;                // "kaiso.dat", "save0.dat", "save/saveNN.dat"
  std::string settingsFile;           // the ini file of the settings store
  std::optional<std::uint32_t> seed;  // fixed seed for the random generator
  // The sound device; null runs without any (the headless host only records sounds).
  std::shared_ptr<AudioDevice> audio;
  // A display mode for this run instead of "SMode" (--windowed 0, --fullscreen 1).
  std::optional<std::int32_t> displayMode;
  // Where F12 writes screenshots; empty takes none (headless runs without a folder).
  std::string screenshotDir;
  // Each text line to standard output in UTF-8 as it is typed out (--text-out).
  bool textOut = false;
  // The translation pack to read the game in (--language); "" for the original.
  std::string language;
  // The message text's face for this run instead of "FontName" (--font; UTF-8).
  std::string fontFace;
};

// The title of the game window and the application.
inline constexpr const char* kGameTitle = "霧灯姫";

// The page-start states the reader can step back through (save/rollback.h).
struct RollbackRing;

struct MessageRecord {
  std::string caption;  // UTF-8
  std::string text;     // UTF-8
};

class Engine {
 public:
  Engine(Host& host, EngineOptions options);
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Window creation: reads the settings, checks the installation and the main archive,
  // sets up every subsystem and raises the first-step flag.
  void formCreate();
  // One pass of the idle handler. Returns the host time at which the next pass is due.
  std::int64_t idlePass();
  // True while an idle pass would do nothing but count itself and draw a random number:
  // the story waits for the player or the timer. A host may then stop making passes
  // until a tick or an input has run, and account for the ones it left out with
  // idleRested.
  bool idleMayRest() const;
  // Does what `passes` idle passes in the present state would have done.
  void idleRested(std::int64_t passes);
  // The 55 ms timer.
  void timerTick();
  // The window is asked to close. Returns true when it may close.
  bool formCloseQuery();
  // The session ends without a question (the desktop logs out, a terminal sends an
  // interrupt): the global data is written and the engine counts as closed.
  void endSession();
  // Writes what the player gained since the last write of the global data, as every way
  // out does; nothing before the first story step has merged the file.
  void storeGlobalData();
  // The window is going away.
  void formDestroy();
  // The screen needs repainting.
  void paint();

  // Input, routed to whatever owns the screen at the moment. Positions are in scene
  // coordinates.
  void mouseMove(Point p);
  void mouseDown(Point p, MouseButton button);
  void mouseUp(Point p, MouseButton button);
  void wheel(int steps);  // positive: turned up (away from the user)
  void keyDown(KeyCode key);
  void keyUp(KeyCode key);
  void keyPress(char ch);
  void toolButton(ToolButton button);
  // A game controller's button went down or up (core/gamepad_input.cpp has the mapping).
  void gamepadButton(PadButton button, bool down);

  // True once a close was allowed; hosts stop their loops then.
  bool closed() const { return run.closed; }
  // The game could not start (setup not run, no readable game data): a message said so,
  // the window closes at the first idle pass and the player ends with a failure status.
  bool startFailed() const { return startFailed_; }
  void markClosed() { run.closed = true; }

  // A message box through the host, recorded for state dumps. UTF-8 texts.
  MessageAnswer showMessage(std::string_view caption, std::string_view text, MessageIcon icon,
                            MessageButtons buttons = MessageButtons::Ok);
  // The tool strip's enabled states from the menu level and the window permission,
  // sent to the host.
  void applyToolStrip();
  // What the menu level, the window permission and the game mode allow, before a
  // question or notice across the scene locks the strip.
  ToolStripState toolStripRules() const;
  // A file of the engine's own (saves, global data) in the save folder.
  std::string savePath(std::string_view name) const;
  // A file of the game folder (archives, "panic.bmp").
  std::string gamePath(std::string_view name) const;

  // Full-screen display in the mode of display.mode (nothing when it is 0 or already
  // full screen), and back to the window.
  void enterFullScreen();
  void leaveFullScreen();

  // What the sound operations work on (sound/sound_system.h), with the settings and the
  // skip state of the moment.
  SoundSystem soundSystem();
  // A music request (SetMusic): S003 keeps the music asked for, S005 the music playing.
  void setMusic(std::int64_t n);

  // True while the interpreter waits for the player: a page or line wait, a choice, a
  // click-waiting sleep, the gallery or the recollection screen.
  bool waitingForPlayer() const;
  // True when the story cannot move on by itself (nothing loaded, or it has ended).
  bool storyStandsStill() const;

  // The text floor's state with the surfaces and the text style of the moment.
  TextRoom text();
  // The frame's: the text room, the random generator and the sequence flags, with the
  // sprite places, the tone and the transition values of the moment.
  FrameRoom frame();

  Host& host;
  const EngineOptions options;

  Settings settings;
  Variables vars;
  TextPage page;
  GlyphRenderer glyphs;
  MessageWindow messageWindow;
  Surfaces surfaces;
  ScriptObjects objects;
  FrameOverlays overlays;
  PromptState prompt;
  QuickButtonState quickButtons;
  RunState run;
  DisplayState display;
  ScriptState script;
  Archives archives;
  Playlists playlists;
  TextLog log;
  TextOut textOut;  // the page text beside the screen
  TranslationState translation;
  PageHistory history;
  BacklogViewer backlog;
  SceneRewind rewind;
  PanicScreen panic;
  SoundState sound;
  Mixer mixer;
  AudioOpening audioOpening;  // the device while a worker thread opens it
  DialogState dialogs;
  Random rng;
  RollFlags rolls;
  ExtraScreens extras;
  // The screens over the story, in the order they hear input (modes/screens.h).
  ScreenStack screens;
  std::vector<MessageRecord> messages;     // message boxes since the last state dump
  std::shared_ptr<RollbackRing> rollback;  // made at the first page the story starts

  // Skip and auto on and off, as the keys, buttons and menus switch them.
  void startSkipping();
  void stopSkipAndAuto();
  // X, Tab and the right button: closes the popup menu when it is open, else opens the
  // right-click menu (or what the game set in its place).
  void rightClickAction();

 private:
  void initialise();
  void firstStoryStep();
  // "ゲームデータを読み込めません。", and the run ends.
  void gameDataUnreadable();
  KeyCode swapCtrlShift(KeyCode key) const;
  void openRightClickMenu();
  // Up/Down in a choice window: the pointer onto the previous or next choice.
  void pointAtChoice(int direction);
  void startAuto();
  void toggleAuto();
  void openQuitMenu();
  void openBacklogLit();
  // Plays the cue of the direction and opens the save/load list.
  void openSaveList(int mode);

  Point cursor_;
  bool startFailed_ = false;
  // The start-up merge of the global data has run; until then memory holds nothing
  // worth writing.
  bool globalDataLoaded_ = false;
};

}  // namespace torvan
