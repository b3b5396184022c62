// Window creation, engine initialisation, closing and painting.
#include "core/engine.h"

#include <chrono>
#include <filesystem>

#include "base/file_io.h"
#include "base/log.h"
#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/read_aloud.h"
#include "core/reader_settings.h"
#include "graphics/present.h"
#include "graphics/scene.h"
#include "modes/ending_roll.h"
#include "modes/extra_screens.h"
#include "modes/scroll_roll.h"
#include "save/global_update.h"
#include "save/temp_leftovers.h"
#include "script/interpreter.h"
#include "script/story_text.h"
#include "script/story_translation.h"
#include "sound/sound_system.h"
#include "text/glyph_draw.h"

namespace torvan {

namespace {

std::string absoluteFolder(const std::string& dir) {
  std::error_code ec;
  auto p = std::filesystem::absolute(dir.empty() ? "." : dir, ec).lexically_normal().string();
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

Engine::Engine(Host& h, EngineOptions o) : host(h), options(std::move(o)) {
  if (options.textOut) textOut.lines = stdout;
}

TextRoom Engine::text() {
  const TextStyle style{vars.sys[sys::kFullScreenText] != 0, vars.sys[sys::kFullScreenDarkness],
                        vars.sys[sys::kFullScreenRedraw]};
  return TextRoom{host,  surfaces,    overlays,
                  page,  glyphs,      messageWindow,
                  log,   textOut,     backlog,
                  style, translation, [this](int n) { return sjisToUtf8(vars.string(n)); }};
}

FrameRoom Engine::frame() {
  TransitionValues t;
  t.plainCut = settings.gMode != 0 || run.skipState != 0;
  t.irisX = vars.sys[sys::kIrisX];
  t.irisY = vars.sys[sys::kIrisY];
  t.fadeSteps = vars.sys[sys::kFadeSteps];
  t.keepScreenAsPrevious = vars.sys[sys::kFullScreenText] != 0;
  return FrameRoom{text(), rng, run, FrameLook{spritePlaces(vars), sceneTone(vars), t}};
}

std::string Engine::savePath(std::string_view name) const {
  return options.saveDir + "/" + std::string(name);
}

std::string Engine::gamePath(std::string_view name) const {
  return absoluteFolder(options.gameDir) + "/" + std::string(name);
}

MessageAnswer Engine::showMessage(std::string_view caption, std::string_view text, MessageIcon icon,
                                  MessageButtons buttons) {
  messages.push_back({std::string(caption), std::string(text)});
  return host.messageBox(caption, text, icon, buttons);
}

void Engine::formCreate() {
  run.quit = false;
  {
    SettingsStore store(options.settingsFile, kSettingsSection);
    readPaths(store, settings, absoluteFolder(options.gameDir));
  }
  if (settings.gameDir == "NULL") {
    showMessage("Warning", "先にセットアップを実行してください。", MessageIcon::Stop);
    run.quit = true;
    startFailed_ = true;
  }
  initialise();
}

void Engine::gameDataUnreadable() {
  showMessage("Error!", "ゲームデータを読み込めません。", MessageIcon::Stop);
  run.quit = true;
  startFailed_ = true;
}

void Engine::initialise() {
  if (options.seed)
    rng.seed(*options.seed);
  else
    rng.seed(
        static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  vars.sys.fill(0);

  // Probing the sound back-ends takes longer than the window and the first frame: it
  // runs beside them, and the device joins before the first sound. Whether a wave
  // output device exists ("wait_v_end" waits only then) is known from then on.
  startOpeningSound(soundSystem());

  const bool dataMissing = !fileExists(gamePath("qz_data.tvn"));
  if (dataMissing) {
    // The box is the game's own; the line says what was expected where.
    warn(describeMissingGame(absoluteFolder(options.gameDir)));
    gameDataUnreadable();
  }

  Point desktop = host.desktopSize();
  {
    SettingsStore store(options.settingsFile, kSettingsSection);
    ReadSettings(store, settings, desktop.x, desktop.y);
  }
  readReaderSettings(*this);
  host.placeWindow(settings.left, settings.top);
  display.mode = settings.sMode;
  if (settings.sMode == 0 && desktop.x <= 600) display.mode = 2;
  // Chosen on the command line for this run; the stored "SMode" stays as it is.
  if (options.displayMode) display.mode = *options.displayMode;

  surfaces.create();
  surfaces.screen.fill(0, 0, 0);

  archives.scratch.clear();
  archives.openScriptArchives(absoluteFolder(options.gameDir));
  // A damaged index reads as empty (its reader has named the fault): without it the
  // game has no story to play, as without the file.
  if (!dataMissing && archives.script[0].empty()) gameDataUnreadable();
  archives.openArchives(absoluteFolder(options.gameDir), settings.cdDir);
  loadSystemPictures(surfaces, archives);
  installQuickButtons(*this);
  openGlyphFont(*this);
  BuildPanelSource(*this);
  // The language of this run, or the one last chosen in the menu.
  if (!options.language.empty()) {
    setLanguage(*this, options.language);
  } else {
    const SettingsStore store(options.settingsFile, kPlayerSettingsSection);
    if (const std::string chosen = store.readString("Language", ""); !chosen.empty())
      setLanguage(*this, chosen);
  }

  script.allocate();
  ResetPageState(*this);

  // The banks start cleared; SYS was cleared above and gets its values below.
  vars.flg.clear();
  vars.evr.clear();
  vars.t.clear();
  vars.val.fill(0);
  vars.pictureSeen.clear();
  vars.sceneUnlocked.clear();
  vars.readMarks.clear();
  vars.reserved.fill(0);
  vars.g = settings.gv;

  // Reading only: writing the global data waits for the first story step, so that
  // nothing on the way to the first frame waits for the disk.
  if (Status s = loadPlaylists(savePath("kaiso.dat"), playlists); !s) warn(s.error());

  log.clear();

  auto& sys = vars.sys;
  sys[sys::kMenuLevel] = 3;
  sys[sys::kMusicPlaying] = 0;
  sys[8] = 8;
  sys[20] = 250;
  sys[21] = 550;
  sys[sys::kLastAutoSpeed] = 5;
  const std::int32_t positions[] = {400, 250, 550, 200, 400, 600, 100, 300, 500, 700};
  for (int i = 0; i < 10; ++i) sys[80 + i] = positions[i];
  sys[sys::kClearCount] = settings.clear;
  // Copies for scripts to read; the engine itself goes by the window's state.
  sys[sys::kDatePanel] = settings.datePanel;
  sys[sys::kWindowStyle] = settings.txwStyle;
  for (int i = 150; i <= 153; ++i) sys[i] = 0;
  applyToolStrip();
  page.windowShown = false;
  run.cutRequest = 0;

  for (auto& s : vars.strings) s.fill(0);
  vars.setString(0, settings.playerName);
  vars.setString(1, settings.playerName2);
  run.firstStep = true;
  loadExtraScreenData(*this);
}

void Engine::firstStoryStep() {
  if (run.quit) {
    host.requestClose();
    return;
  }
  surfaces.screen.fill(0, 0, 0);
  paint();
  if (display.mode != 0) enterFullScreen();
  // After the first frame, in a pass that has most of its 30 ms to spare.
  preRenderCommonGlyphs(glyphs);
  // The start-up merge of the global data, before any script can set or clear a flag
  // (a missing "save0.dat" clears the read marks in memory). What saves cut off by a
  // crash left in the folder goes first.
  removeTemporaryLeftovers(options.saveDir);
  UpdateGlobalData(*this);
  extras.shareSeenWithRepeats(vars);
  globalDataLoaded_ = true;
  script.depth = 0;
  script.setCurrentName("main");
  if (!LoadScenario(*this, "main", ScenarioTarget::Story)) {
    // Nothing would ever move on the black screen; the warning has named the scenario.
    gameDataUnreadable();
    host.requestClose();
    return;
  }
  // The device joins now when the worker has it ready; otherwise at a later timer tick or
  // before the first sound, so the first frames never wait for it.
  pollSound(soundSystem());
}

ToolStripState Engine::toolStripRules() const {
  ToolStripState s;
  std::int32_t level = vars.sys[sys::kMenuLevel];
  bool windowAllowed = vars.sys[sys::kWindowAllowed] != 0;
  // The credits scroll disables the strip and a picture scroll (GameMode 7) locks it; so
  // do the backlog, the page history and the panic screen.
  if (run.gameMode == kWindowHidden || run.gameMode == kPageHistory ||
      run.gameMode == kCreditsScroll || run.gameMode == kScreenEffect || run.backlogOpen ||
      panic.up) {
    s.quit = s.load = s.save = s.settings = s.saveEdit = false;
  } else {
    s.quit = s.settings = true;
    s.load = level <= 1;
    s.save = level == 0 && windowAllowed;
  }
  return s;
}

void Engine::applyToolStrip() {
  ToolStripState s = toolStripRules();
  // The editing role of the save list is not part of the engine.
  s.saveEdit = false;
  // A prompt or a notice across the scene locks the whole strip until it is gone.
  if (run.barLock) s.quit = s.settings = s.load = s.save = false;
  host.setToolStrip(s);
}

bool Engine::formCloseQuery() {
  // A quit already confirmed (the question deferred to "gra ", or a failed start-up)
  // closes at once; what the player gained since the last save is written all the same.
  if (run.quit) {
    storeGlobalData();
    return true;
  }
  storeGlobalData();
  if (run.cutAllowed) {
    run.cutRequest = 2;
    run.closeDeferred = true;
    return false;
  }
  if (run.busy) return false;
  run.interpreterEnabled = 0;
  // A running ending roll holds still while the question is open and ends on a yes;
  // the scrolling credits end whatever the answer.
  RollControl(*this, kRollPause);
  MessageAnswer a = showMessage("確認", "ゲームを終了しますか？", MessageIcon::Question,
                                MessageButtons::OkCancel);
  bool allow = a == MessageAnswer::Ok;
  if (allow) {
    run.cutRequest = 1;
    RollControl(*this, kRollAbort);
  }
  RollControl(*this, kRollResume);
  if (run.gameMode == kCreditsScroll) StopScrollRoll(*this, true);
  run.interpreterEnabled = 1;
  return allow;
}

void Engine::endSession() {
  if (run.closed) return;
  storeGlobalData();
  run.quit = true;
  run.closed = true;
}

SoundSystem Engine::soundSystem() {
  SoundSettings s;
  s.voices = settings.cv1 != 0;
  s.effects = settings.seEnabled != 0;
  s.music = settings.bgmEnabled != 0;
  s.vol1 = settings.vol1;
  s.vol2 = settings.vol2;
  s.vol3 = settings.vol3;
  s.vol4 = settings.vol4;
  return SoundSystem{sound, mixer, audioOpening, archives, options.audio, s, run.skipState != 0};
}

void Engine::setMusic(std::int64_t n) {
  auto& sys = vars.sys;
  sys[sys::kMusicRequested] = n < 0 ? 0 : static_cast<std::int32_t>(n);
  sys[sys::kMusicPlaying] = SetMusic(soundSystem(), sys[sys::kMusicPlaying], n);
}

void Engine::storeGlobalData() {
  if (globalDataLoaded_) UpdateGlobalData(*this);
}

void Engine::formDestroy() {
  leaveFullScreen();
  mixer.shutdown();
}

void Engine::paint() {
  if (screens.deliver(*this, [this](Screen& s) { return s.draw(*this); })) return;
  showSurface(host, surfaces, surfaces.screen);
}

void Engine::enterFullScreen() {
  if (display.fullScreen || display.mode == 0) return;
  if (host.enterFullScreen(display.mode) && display.mode == 1) display.fullScreen = 1;
}

void Engine::leaveFullScreen() {
  host.leaveFullScreen();
  display.fullScreen = 0;
}

}  // namespace torvan
