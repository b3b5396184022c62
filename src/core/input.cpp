// Routing of mouse, wheel, keyboard and tool-strip input. A sequence that may be cut
// and the busy flag hold back what they hold back before anyone else looks; the screen
// stack (modes/screen_stack.h) hands the event to the screens from the top down; what
// no screen takes reaches the story itself.
#include <algorithm>

#include "base/log.h"
#include "base/settings_store.h"
#include "core/engine.h"
#include "core/fast_skip.h"
#include "core/read_aloud.h"
#include "core/screenshot.h"
#include "core/sequence_input.h"
#include "dialogs/config_dialog.h"
#include "dialogs/scene_preferences.h"
#include "modes/backlog_mode.h"
#include "modes/gallery_viewer.h"
#include "modes/panic_screen.h"
#include "modes/quick_buttons.h"
#include "modes/recollection.h"
#include "modes/scene_rewind.h"
#include "modes/screens.h"
#include "modes/scroll_roll.h"
#include "save/rollback.h"
#include "save/save_list.h"
#include "save/slots.h"
#include "script/choices.h"
#include "script/story_text.h"
#include "script/story_translation.h"
#include "script/waits.h"
#include "sound/sound_system.h"

namespace torvan {

void Engine::mouseMove(Point p) {
  cursor_ = p;
  if (run.busy || run.cutAllowed) return;
  if (screens.deliver(*this, [&](Screen& s) { return s.mouseMove(*this, p); })) return;
  if (!screens.storyOnTop(*this)) return;
  // The quick buttons light under the pointer with nothing but text or a choice list
  // shown, and not while skip or auto runs (a click then only stops them).
  const bool skipOrAuto = run.skipState != 0 || vars.sys[sys::kAutoSpeed] != 0;
  if ((run.choiceState == 0 && !skipOrAuto) || run.choiceState == kChoiceWindow)
    quickButtonsHover(*this, p);
  if (run.choiceState) updateChoiceHover(*this, p);
}

void Engine::mouseDown(Point p, MouseButton button) {
  cursor_ = p;
  if (run.cutAllowed) {
    if (!settings.cvThrough) StopVoice(soundSystem());
    run.cutRequest = 1;
    return;
  }
  // The prompt and the panic screen go with the next click, whatever else is going on.
  if (Screen* top = screens.top(*this); top && top->answersWhileBusy()) {
    top->mouseDown(*this, p, button);
    return;
  }
  if (button == MouseButton::Left) run.popupOpen = false;
  if (sequenceTakesNoInput(*this)) keepStopForAfterSequence(*this);
  if (run.busy) return;
  // A click cuts the voice, except on the page wait that keeps it and on a quick second
  // click.
  if (button == MouseButton::Left && run.waitMode != kPageWaitKeepVoice && run.clickDebounce < 3 &&
      !settings.cvThrough)
    StopVoice(soundSystem());
  if (screens.deliver(*this, [&](Screen& s) { return s.mouseDown(*this, p, button); })) return;
  if (!screens.storyOnTop(*this)) return;

  if (settings.perCharacter() && run.waitMode == 0 && run.choiceState == 0) run.textSkip = true;
  if (run.sleepTicks != 0) {
    run.sleepTicks = 0;
    return;
  }

  // Where the auto bar and the quick buttons stand depends on the message window's
  // state (1 the panel, 2 full-screen text), not on the style number scripts may read.
  const std::int32_t style = page.windowState;
  const bool autoOn = vars.sys[sys::kAutoSpeed] != 0;
  if (style == 1 || style == 2) {
    bool onAutoBar = p.x >= 750 && p.x <= 773 && p.y >= 440 && p.y <= 537;
    if (style == 1 && autoOn && onAutoBar) {
      std::int32_t speed = vars.sys[sys::kAutoSpeed];
      if (p.y >= 444 && p.y <= 533)
        speed = (p.y - 444) / 9 + 1;
      else if (p.y < 444)
        speed = speed > 1 ? speed - 1 : 1;
      else
        speed = speed < 10 ? speed + 1 : 10;
      vars.sys[sys::kAutoSpeed] = speed;
      vars.sys[sys::kLastAutoSpeed] = speed;
      updateQuickButtons(*this);
      return;
    }
    if (style == 2 && p.x >= 673 && p.x <= 762 && p.y >= 578 && p.y <= 590) return;
    if (run.choiceState == 0 && (autoOn || run.skipState)) {
      stopSkipAndAuto();
      return;
    }
  }
  if (run.skipState && run.choiceState == 0) {
    run.skipState = 0;
    vars.sys[sys::kSkipButton] = 0;
    return;
  }
  if (button == MouseButton::Left && run.choiceState == 0 && quickButtonsPress(*this, p)) return;

  if (button == MouseButton::Right) {
    if (run.choiceState == kClickMap || run.choiceState == kSelectionTree)
      choiceClick(*this, p, false);
    else
      rightClickAction();
  } else if (run.choiceState == 0) {
    releaseWait(*this);
  } else if (run.clickDebounce == 0) {
    choiceClick(*this, p, true);
  }
  run.clickDebounce = 5;
}

void Engine::mouseUp(Point p, MouseButton button) {
  cursor_ = p;
  if (screens.deliver(*this, [&](Screen& s) { return s.mouseUp(*this, p, button); })) return;
  if (screens.storyOnTop(*this) && !run.promptCode) quickButtonsRelease(*this);
}

void Engine::wheel(int steps) {
  if (steps == 0) return;
  if (screens.deliver(*this, [&](Screen& s) { return s.wheel(*this, steps); })) return;
  if (run.busy || run.cutAllowed) return;
  // Chosen in the settings, the wheel steps through the rollback (at a choice too).
  if (settings.rollbackWheel && screens.storyOnTop(*this)) {
    if (steps > 0)
      rollBack(*this);
    else
      rollForward(*this);
    return;
  }
  if (!screens.storyOnTop(*this) || run.choiceState != 0) return;
  // In the story a turn down does nothing.
  if (steps < 0) return;
  if (settings.wheelMode)
    openBacklogLit();
  else
    pushPageHistory(*this);
}

// The wheel and Backspace light the quick buttons' backlog button while it opens.
void Engine::openBacklogLit() {
  vars.sys[sys::kBacklogButton] = 3;
  pushBacklog(*this);
  vars.sys[sys::kBacklogButton] = 1;
}

// "CS_SWAP" exchanges the skip and auto keys before anything looks at them.
KeyCode Engine::swapCtrlShift(KeyCode key) const {
  if (!settings.csSwap) return key;
  if (key.key == Key::Ctrl)
    key.key = Key::Shift;
  else if (key.key == Key::Shift)
    key.key = Key::Ctrl;
  return key;
}

void Engine::keyDown(KeyCode key) {
  key = swapCtrlShift(key);
  // A screenshot never changes the story, so it is taken whatever is on the screen.
  if (key.key == Key::F12) {
    takeScreenshot(*this);
    return;
  }
  if (key.key != Key::F2 && sequenceTakesNoInput(*this)) keepStopForAfterSequence(*this);
  if (key.key == Key::F2 || run.cutAllowed || run.busy) return;
  if (screens.deliver(*this, [&](Screen& s) { return s.keyDown(*this, key); })) return;
  if (!screens.storyOnTop(*this)) return;
  switch (key.key) {
    case Key::Letter:
      // Held, O shows the original page in place of the translation.
      if (key.letter == 'O') holdOriginalPage(text(), true);
      break;
    case Key::Up:
    case Key::Down:
      if (run.choiceState == kChoiceWindow) pointAtChoice(key.key == Key::Up ? -1 : +1);
      break;
    case Key::Left:
      if (run.choiceState == 0) pushPageHistory(*this);
      break;
    case Key::PageUp:
      rollBack(*this);
      break;
    case Key::PageDown:
      rollForward(*this);
      break;
    case Key::Tab:
      // Tab, and with it the pad's B, stops a skip as a click does.
      if (run.skipState && run.choiceState == 0) {
        stopSkipAndAuto();
        break;
      }
      rightClickAction();
      break;
    case Key::Shift:
      run.skipState = 0;
      toggleAuto();
      break;
    case Key::Ctrl:
      if (run.popupOpen) break;
      if (run.skipState) {
        run.skipState = 0;
        vars.sys[sys::kSkipButton] = 0;
      } else {
        vars.sys[sys::kAutoSpeed] = 0;
        startSkipping();
      }
      break;
    default:
      break;
  }
}

void Engine::keyUp(KeyCode key) {
  key = swapCtrlShift(key);
  if (key.key == Key::Letter && key.letter == 'O') holdOriginalPage(text(), false);
  if (key.key != Key::Ctrl) return;
  run.skipState = 0;
  if (screens.storyOnTop(*this)) vars.sys[sys::kSkipButton] = 0;
}

void Engine::keyPress(char ch) {
  if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  if (screens.deliver(*this, [&](Screen& s) { return s.keyPress(*this, ch); })) return;
  const bool limited = run.cutAllowed || run.busy;
  switch (ch) {
    case '\r':
    case 'Z':
      mouseDown(cursor_, MouseButton::Left);
      mouseUp(cursor_, MouseButton::Left);
      break;
    case 0x1B:
      if (!limited) run.popupOpen = false;
      break;
    case ' ':
      if (limited) break;
      if (vars.sys[sys::kAutoSpeed]) {
        vars.sys[sys::kLastAutoSpeed] = vars.sys[sys::kAutoSpeed];
        vars.sys[sys::kAutoSpeed] = 0;
        vars.sys[sys::kAutoButton] = 0;
      } else {
        std::int32_t speed = vars.sys[sys::kLastAutoSpeed];
        if (speed < 1 || speed > 10) speed = 3;
        vars.sys[sys::kAutoSpeed] = speed;
        vars.sys[sys::kAutoButton] = 3;
      }
      vars.sys[sys::kSkipButton] = 0;
      break;
    case 'X':
      // The right-click action belongs to the story (the hidden window takes it too):
      // the credit sequences take no input but a click, and over a page of the history
      // the menu would act on the story under the rewind's feet.
      if (!limited && screens.storyOnTop(*this)) rightClickAction();
      break;
    case 'V':
      PlaySoundCue(soundSystem(), sound.lastVoice);
      break;
    case '\b':
      if (!limited && screens.storyOnTop(*this)) openBacklogLit();
      break;
    case 'T':
      if (!limited) toggleReadAloud(*this);
      break;
    case 'N':
      if (limited || !screens.storyOnTop(*this)) break;
      if (run.skipState == 2)
        stopSkipAndAuto();
      else
        startSkipToChoice(*this);
      break;
    case 'W':
      if (!limited && screens.storyOnTop(*this)) pushHiddenWindow(*this);
      break;
    case 'Q':
      if (!limited && screens.storyOnTop(*this) && vars.sys[sys::kMenuLevel] == 0) QuickSave(*this);
      break;
    case 'L':
      if (!limited && screens.storyOnTop(*this) && vars.sys[sys::kMenuLevel] <= 1)
        openSaveList(kSaveListLoad);
      break;
    case 'S':
      if (!limited && screens.storyOnTop(*this) && vars.sys[sys::kMenuLevel] == 0)
        openSaveList(kSaveListSave);
      break;
    default:
      break;
  }
}

void Engine::toolButton(ToolButton button) {
  if (run.busy || run.barLock) return;
  if (button == ToolButton::Quit) {
    stopSkipAndAuto();
    openQuitMenu();
  } else if (button == ToolButton::Settings) {
    ShowConfigDialog(*this, ConfigOpenedFrom::ToolStrip);
  } else if ((button == ToolButton::Load || button == ToolButton::Save) && !run.cutAllowed) {
    const ToolStripState allowed = toolStripRules();
    if (button == ToolButton::Load ? allowed.load : allowed.save)
      openSaveList(button == ToolButton::Load ? kSaveListLoad : kSaveListSave);
  }
}

void Engine::openSaveList(int mode) {
  PlaySoundCue(soundSystem(), mode == kSaveListLoad ? "SSE06" : "SSE05");
  OpenSaveLoadDialog(*this, mode);
}

void Engine::rightClickAction() {
  if (run.popupOpen) {
    run.popupOpen = false;
    return;
  }
  switch (settings.rcMode) {
    case 0:
      openRightClickMenu();
      break;
    case 1:
      pushHiddenWindow(*this);
      break;
    case 2:
      startSkipping();
      break;
    case 3:
      startAuto();
      break;
    case 4:
      pushPanic(*this);
      break;
    default:
      break;
  }
}

void Engine::startAuto() {
  std::int32_t speed = vars.sys[sys::kLastAutoSpeed];
  vars.sys[sys::kAutoSpeed] = speed ? speed : 4;
}

void Engine::pointAtChoice(int direction) {
  const ChoiceList& list = script.choices;
  if (list.count <= 0) return;
  const int hovered = list.hovered;  // 1-based; 0 none, -1 not known yet
  int target;
  if (direction < 0)
    target = hovered <= 1 ? 1 : hovered - 1;
  else
    target = hovered <= 0 || hovered >= list.count ? list.count : hovered + 1;
  const int row = target - 1;
  // The pointer lands 42 pixels a row down while the rows are drawn 45 apart; from the
  // fifteenth row on that would fall into the row above, so it is kept inside its row.
  constexpr int kDrawnRow = 45;
  const int rowTop = list.top + kDrawnRow * row;
  const int y = std::clamp(list.top + 31 + 42 * row, rowTop, rowTop + kDrawnRow - 1);
  const Point p{list.left + list.width - 7, y};
  host.setCursorPos(p);
  mouseMove(p);
}

void Engine::openRightClickMenu() {
  enum {
    kAuto = 1,
    kSkip,
    kSkipToChoice,
    kBacklog,
    kHideWindow,
    kReplayVoice,
    kQuickLoad,
    kQuickSave,
    kLoad,
    kSave,
    kButtons,
    kSettings,
    kScenePreferences,
    kTitle,
    kQuit,
    kScreenshot
  };
  // Items whose screen or dialog does not exist in this engine yet (the backlog and the
  // save/load list) are shown but cannot be chosen. Quick load and quick save follow the
  // menu level as the keys L and Q do.
  const bool buttonsShown = vars.sys[sys::kButtonsHidden] == 0;
  const std::int32_t level = vars.sys[sys::kMenuLevel];
  std::vector<MenuItem> items = {
      {kAuto, "オートプレイ"},
      {kSkip, "メッセージスキップ"},
      {kSkipToChoice, "次の選択肢までスキップ"},
      {kBacklog, "バックログ"},
      {kHideWindow, "テキストウィンドウ消去", vars.sys[sys::kWindowAllowed] != 0},
      {kReplayVoice, "直前の音声を再生"},
      {kQuickLoad, "クイックロード", level <= 1},
      {kQuickSave, "クイックセーブ", level == 0},
      {kLoad, "ロード", level <= 1},
      {kSave, "セーブ", level == 0},
      {kButtons, "ボタン表示", true, buttonsShown, true, true},
      {kSettings, "設定"},
      {kScenePreferences, "シーン設定"},
      {kTitle, "タイトルへ戻る"},
      {kQuit, "ゲーム終了"},
      {kScreenshot, "スクリーンショット"},
  };
  for (MenuItem& item : items) item.caption = systemText(translation, item.caption).utf8;
  // The original and each translation pack the game has, the one read checked; these
  // items say "Language" in both, whatever is read.
  constexpr int kLanguageBase = 1000;
  const auto languages = availableLanguages(*this);
  if (!languages.empty()) {
    items.push_back(
        {kLanguageBase, "言語 / Language: 日本語", true, translation.language.empty(), true, true});
    for (std::size_t i = 0; i < languages.size(); ++i)
      items.push_back({kLanguageBase + 1 + int(i), "言語 / Language: " + languages[i].second, true,
                       translation.language == languages[i].first, true, true});
  }
  const Point at = host.sceneToDesktop({cursor_.x + 16, cursor_.y});
  run.popupOpen = true;
  const int chosen = host.popupMenu(items, at);
  // The host's menu is modal: whatever closed it (a choice, Esc, a click elsewhere) has
  // been taken by the menu, so the flag comes down here. Left up, the next right click
  // would only close a menu that is no longer there.
  run.popupOpen = false;
  if (chosen >= kLanguageBase && chosen <= kLanguageBase + int(languages.size())) {
    const std::string code =
        chosen == kLanguageBase ? "ja" : languages[std::size_t(chosen - kLanguageBase - 1)].first;
    setLanguage(*this, code);
    SettingsStore store(options.settingsFile, kPlayerSettingsSection);
    if (!store.writeString("Language", code))
      warn(Error{store.file(), "Language", "could not be written"});
    return;
  }
  switch (chosen) {
    case kAuto:
      startAuto();
      break;
    case kSkip:
      startSkipping();
      break;
    case kSkipToChoice:
      startSkipToChoice(*this);
      break;
    case kBacklog:
      pushBacklog(*this);
      break;
    case kHideWindow:
      pushHiddenWindow(*this);
      break;
    case kReplayVoice:
      PlaySoundCue(soundSystem(), sound.lastVoice);
      break;
    case kButtons:
      vars.sys[sys::kButtonsHidden] = buttonsShown ? 1 : 0;
      break;
    case kQuickLoad:
      ShowPrompt(*this, "クイックロードしますか？", kPromptQuickLoad);
      break;
    case kQuickSave:
      QuickSave(*this);
      break;
    case kLoad:
      openSaveList(kSaveListLoad);
      break;
    case kSave:
      openSaveList(kSaveListSave);
      break;
    case kTitle:
      ShowPrompt(*this, "タイトルへ戻りますか？", kPromptReturnTitle);
      break;
    case kSettings:
      ShowConfigDialog(*this, ConfigOpenedFrom::Menu);
      break;
    case kScenePreferences:
      ShowScenePreferences(*this);
      break;
    case kQuit:
      host.requestClose();
      break;
    case kScreenshot:
      takeScreenshot(*this);
      break;
    default:
      break;
  }
}

void Engine::startSkipping() {
  StopVoice(soundSystem());
  vars.sys[sys::kSkipButton] = 1;
  run.skipState = 1;
}

void Engine::stopSkipAndAuto() {
  run.skipState = 0;
  vars.sys[sys::kSkipButton] = 0;
  if (vars.sys[sys::kAutoSpeed]) vars.sys[sys::kLastAutoSpeed] = vars.sys[sys::kAutoSpeed];
  vars.sys[sys::kAutoSpeed] = 0;
  vars.sys[sys::kAutoButton] = 0;
}

void Engine::toggleAuto() {
  if (vars.sys[sys::kAutoSpeed]) {
    vars.sys[sys::kAutoSpeed] = 0;
  } else {
    std::int32_t speed = vars.sys[sys::kLastAutoSpeed];
    if (speed == 0) speed = vars.sys[sys::kLastAutoSpeed] = 4;
    vars.sys[sys::kAutoSpeed] = speed;
  }
}

void Engine::openQuitMenu() {
  enum { kTitle = 1, kQuit = 2, kSceneSkip = 3, kEndReplay = 4 };
  std::vector<MenuItem> items = {
      {kTitle, "タイトルへ戻る", true, false, true},
      {kQuit, "ゲーム終了", true, false, true},
      {kSceneSkip, "シーンスキップ", true, false, extras.menu.sceneSkip},
      {kEndReplay, "回想モード終了", true, false, extras.menu.endReplay},
  };
  for (MenuItem& item : items) item.caption = systemText(translation, item.caption).utf8;
  // Just under the strip's "終了" button: above the scene while the strip sits over it,
  // inside the scene's top-left corner when the strip floats over a full-screen scene.
  const bool stripAbove = display.mode == 0 && display.fullScreen == 0;
  const Point at = host.sceneToDesktop(stripAbove ? Point{0, -3} : Point{4, 21});
  const int chosen = host.popupMenu(items, at);
  if (chosen == kQuit) {
    host.requestClose();
  } else if (chosen == kTitle) {
    ShowPrompt(*this, "タイトルへ戻りますか？", kPromptReturnTitle);
  } else if ((chosen == kSceneSkip && extras.menu.sceneSkip) ||
             (chosen == kEndReplay && extras.menu.endReplay)) {
    StopVoice(soundSystem());
    StopLoopSe(soundSystem());
    if (chosen == kSceneSkip)
      SceneEnded(*this, false);
    else
      ReturnFromReplay(*this);
  }
}

}  // namespace torvan
