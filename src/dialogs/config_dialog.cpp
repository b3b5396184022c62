#include "dialogs/config_dialog.h"

#include <algorithm>
#include <string>
#include <utility>

#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "dialogs/dialog.h"
#include "dialogs/run_dialog.h"
#include "dialogs/scene_preferences.h"
#include "graphics/present.h"
#include "script/commands.h"
#include "script/story_frame.h"
#include "script/story_text.h"
#include "sound/sound_system.h"
#include "text/font_list.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"

namespace torvan {

namespace {

enum Page { kSystemPage, kSoundPage, kTextPage, kCopyrightPage, kScenePage };

constexpr int kVolumeMin = -3000;
constexpr int kFontSizeMin = 16;
constexpr int kFontSizeMax = 24;
constexpr int kDefaultBackdropOpacity = 200;

SettingsStore openStore(const Engine& e) {
  return SettingsStore(e.options.settingsFile, kSettingsSection);
}

std::int32_t& engineCopy(Engine& e, const char* setting) {
  return findSettingField(setting)->intRef(e.settings);
}

// The value a control starts from: the settings file's, or the engine's own when the
// file has none.
int stored(const SettingsStore& store, Engine& e, const char* setting) {
  return readSettingInt(store, setting, engineCopy(e, setting));
}

// Writes a setting to the file, and to the engine's copy when it takes effect now.
void write(Engine& e, const char* setting, int value, bool now) {
  openStore(e).writeInt(setting, value);
  if (now) engineCopy(e, setting) = value;
}

class Builder {
 public:
  Builder(Engine& e, Dialog& d) : e_(e), d_(d), store_(openStore(e)) {}

  int box(int page, int row, int column, std::string caption = {}, int rowSpan = 1,
          int columnSpan = 1) {
    return d_.addBox(page, row, column, std::move(caption), rowSpan, columnSpan);
  }

  Control& radio(int box, int row, int column, std::string caption, std::vector<std::string> items,
                 int value) {
    Control& c = d_.add(ControlKind::Radio, std::move(caption), box, row, column);
    c.items = std::move(items);
    c.value = value;
    return c;
  }

  Control& check(int box, int row, int column, std::string caption, int value) {
    Control& c = d_.add(ControlKind::Check, std::move(caption), box, row, column);
    c.value = value;
    return c;
  }

  Control& slider(int box, int row, int column, std::string caption, int minimum, int maximum,
                  int value) {
    Control& c = d_.add(ControlKind::Slider, std::move(caption), box, row, column);
    c.minimum = minimum;
    c.maximum = maximum;
    c.value = value;
    c.step = std::max(1, (maximum - minimum) / 30);
    return c;
  }

  Control& label(int box, int row, int column, std::string text, Align align = Align::Left) {
    Control& c = d_.add(ControlKind::Label, text, box, row, column);
    c.text = std::move(text);
    c.align = align;
    return c;
  }

  Control& button(int box, int row, int column, std::string caption, ControlHandler onPress) {
    Control& c = d_.add(ControlKind::Button, std::move(caption), box, row, column);
    c.onPress = std::move(onPress);
    return c;
  }

  // A radio group or check box that shows a setting and writes it when changed.
  Control& radioSetting(int box, int row, int column, std::string caption,
                        std::vector<std::string> items, const char* setting, bool now) {
    Control& c =
        radio(box, row, column, std::move(caption), std::move(items), stored(store_, e_, setting));
    bind(c, setting, now);
    return c;
  }
  Control& checkSetting(int box, int row, int column, std::string caption, const char* setting,
                        bool now = true) {
    Control& c = check(box, row, column, std::move(caption), stored(store_, e_, setting) != 0);
    bind(c, setting, now);
    return c;
  }
  Control& volumeSetting(int box, int row, int column, std::string caption, const char* setting) {
    Control& c =
        slider(box, row, column, std::move(caption), kVolumeMin, 0, stored(store_, e_, setting));
    c.onChange = [&e = e_, setting](Dialog&, Control& s) {
      write(e, setting, s.value, true);
      ApplyVolumes(e.soundSystem());
    };
    return c;
  }

  // A check box of this player's own settings ("[torvan]", apart from the game's), which
  // take effect at once; then runs `also`.
  Control& playerCheck(int box, int row, int column, std::string caption, const char* setting,
                       std::int32_t Settings::*field, std::function<void()> also = {}) {
    const SettingsStore own(e_.options.settingsFile, kPlayerSettingsSection);
    Control& c =
        check(box, row, column, std::move(caption), own.readInt(setting, e_.settings.*field) != 0);
    c.onChange = [&e = e_, setting, field, also](Dialog&, Control& s) {
      SettingsStore(e.options.settingsFile, kPlayerSettingsSection).writeInt(setting, s.value);
      e.settings.*field = s.value;
      if (also) also();
    };
    return c;
  }

  const SettingsStore& store() const { return store_; }
  Engine& engine() const { return e_; }

 private:
  void bind(Control& c, const char* setting, bool now) {
    c.onChange = [&e = e_, setting, now](Dialog&, Control& s) { write(e, setting, s.value, now); };
  }

  Engine& e_;
  Dialog& d_;
  SettingsStore store_;
};

void addSystemPage(Builder& b) {
  const int modes = b.box(kSystemPage, 0, 0);
  b.radioSetting(modes, 0, 0, "スクリーンモード", {"ウィンドウ", "全画面"}, "SMode", false);
  b.radioSetting(modes, 1, 0, "グラフィック表示", {"通常", "高速"}, "GMode", false);
  b.radioSetting(modes, 2, 0, "文字表示速度", {"通常", "高速"}, "Delay", false);

  const int input = b.box(kSystemPage, 0, 1);
  b.radioSetting(input, 0, 0, "右クリック割り当て",
                 {"メニュー", "枠消し", "スキップ", "オート", "パニック"}, "RC_MODE", true);
  b.radioSetting(input, 1, 0, "ホイール割り当て", {"シーン巻き戻し", "バックログ"}, "WHEEL_MODE",
                 true)
      .itemColumns = 2;
  b.radioSetting(input, 2, 0, "Ctrl Shift",
                 {"Ctrl-スキップ Shift-オート", "Ctrl-オート Shift-スキップ"}, "CS_SWAP", true);
  // Ours, under the original's: the wheel steps through the pages kept for rollback
  // instead of opening what "ホイール割り当て" gives it.
  b.playerCheck(input, 3, 0, "ホイールでロールバック", "RollbackWheel", &Settings::rollbackWheel);
  // Ours: read in a translation, the backlog shows each line's original under it.
  b.playerCheck(input, 4, 0, "バックログに原文を表示", "BacklogShowsOriginal",
                &Settings::backlogShowsOriginal, [&e = b.engine()] {
                  e.translation.backlogShowsOriginal = e.settings.backlogShowsOriginal != 0;
                });

  const int skipping = b.box(kSystemPage, 1, 0, {}, 1, 2);
  b.checkSetting(skipping, 0, 0, "未読でスキップ等を止める", "Seen");
  b.checkSetting(skipping, 1, 0, "選択時にスキップ等を解除", "BreakonSelect");
  b.checkSetting(skipping, 2, 0, "メモリ使用を節約する", "MemorySaveMode");
  // Left unconnected, the player could never turn the effects off while skipping.
  b.checkSetting(skipping, 3, 0, "スキップ時、揺らし等を抑制", "EFX_CUT");
}

void addSoundPage(Engine& e, Builder& b) {
  const int output = b.box(kSoundPage, 0, 0, "音声出力");
  Control& music = b.checkSetting(output, 0, 0, "BGM", "BGM_ENA");
  music.onChange = [&e](Dialog&, Control& c) {
    write(e, "BGM_ENA", c.value, true);
    // Stopping and asking for the requested music again starts or stops it at once.
    const std::int32_t requested = e.vars.sys[sys::kMusicRequested];
    e.setMusic(0);
    e.setMusic(requested);
  };
  b.checkSetting(output, 0, 1, "ボイス", "CV1");
  b.checkSetting(output, 0, 2, "男声", "CV2").visible = false;
  b.checkSetting(output, 0, 3, "効果音", "SE_ENA");

  const int volume = b.box(kSoundPage, 1, 0, "ボリューム");
  b.label(volume, 0, 1, "-");
  b.label(volume, 0, 2, "+", Align::Right);
  Control& master = b.slider(volume, 1, 0, "全体音量", kVolumeMin, 0, e.mixer.volumes().master);
  master.onChange = [&e](Dialog&, Control& c) { setMasterVolume(e.soundSystem(), c.value); };
  b.volumeSetting(volume, 2, 0, "BGM", "Vol3");
  b.button(volume, 3, 0, "ボイス",
           [&e](Dialog&, Control&) { PlaySound(e.soundSystem(), "SAMPLECV"); });
  Control& voice = b.volumeSetting(volume, 3, 1, "", "Vol1");
  voice.name = "ボイス音量";
  b.volumeSetting(volume, 4, 0, "その他", "Vol2");

  const int categories = b.box(kSoundPage, 0, 1, "効果音詳細設定", 2);
  static const char* const kCategories[] = {"SE0", "SE1", "SE2", "SE3", "SE4"};
  for (int i = 0; i < 5; ++i)
    b.checkSetting(categories, i, 0, "効果音" + std::to_string(i + 1), kCategories[i]);

  const int voices = b.box(kSoundPage, 2, 0, {}, 1, 2);
  b.checkSetting(voices, 0, 0, "クリックで音声再生を止めない", "CV_THROUGH");
}

// What the label under the font list says: nothing while the chosen face is installed,
// otherwise the face the text is really drawn in. The sentence is looked up whole, with
// %1 for the face chosen and %2 for the one used, so that a translation may order them
// as its language does.
std::string fontNote(const Engine& e, const std::string& face, bool installed) {
  if (installed) return {};
  const std::string used = resolvedFontFamily(face);
  std::string note =
      systemText(e.translation, used.empty() ? "「%1」はありません。使えるフォントがありません。"
                                             : "「%1」はありません。%2 で表示します。")
          .utf8;
  auto fill = [&note](std::string_view mark, const std::string& value) {
    if (auto at = note.find(mark); at != std::string::npos) note.replace(at, mark.size(), value);
  };
  fill("%1", face);
  fill("%2", used);
  return note;
}

void addTextPage(Engine& e, Builder& b, Dialog& d) {
  // Every control of this page marks the text settings changed; the font controls also
  // rebuild the glyph cache at once.
  auto textChanged = [&e](bool font) {
    e.dialogs.textSettingsChanged = true;
    if (font) RebuildGlyphCache(e);
  };

  const int font = b.box(kTextPage, 0, 0);
  const std::string face = sjisToUtf8(b.store().readString("FontName", e.settings.fontName));
  Control& list = d.add(ControlKind::Combo, "フォント指定(※)", font);
  list.items = japaneseFontFamilies();
  list.columnSpan = 2;
  list.width = 200;
  auto at = std::find(list.items.begin(), list.items.end(), face);
  list.value = at == list.items.end() ? -1 : int(at - list.items.begin());
  list.onChange = [&e, textChanged](Dialog& dlg, Control& c) {
    const std::string chosen = c.items[std::size_t(c.value)];
    auto sjis = utf8ToSjis(chosen);
    if (!sjis) return;  // the list holds only names with a Shift-JIS form
    openStore(e).writeString("FontName", *sjis);
    e.settings.fontName = *sjis;
    Control& note = dlg.at("使用フォント");
    dlg.setText(note, fontNote(e, chosen, true));
    dlg.setVisible(note, false);
    textChanged(true);
  };
  const bool installed = list.value >= 0;
  Control& note = d.add(ControlKind::Label, "", font, 1);
  note.name = "使用フォント";
  note.text = fontNote(e, face, installed);
  note.visible = !installed;
  note.columnSpan = 3;

  Control& bold = b.checkSetting(font, 2, 0, "太字", "FONTBOLD");
  bold.onChange = [&e, textChanged](Dialog&, Control& c) {
    write(e, "FONTBOLD", c.value, true);
    textChanged(true);
  };
  // Ours, beside the weight: the script's dark text colours lightened, readable on a dark
  // window.
  b.playerCheck(font, 2, 1, "高コントラスト", "HighContrast", &Settings::highContrast,
                [&e, textChanged] {
                  e.glyphs.highContrast = e.settings.highContrast != 0;
                  textChanged(true);
                });
  Control& method = b.radioSetting(font, 3, 0, "フォント描画方法",
                                   {"アンチ処理あり（※）", "アンチ処理なし"}, "FONTAA", true);
  method.itemColumns = 2;
  method.columnSpan = 3;
  method.onChange = [&e, textChanged](Dialog&, Control& c) {
    write(e, "FONTAA", c.value, true);
    textChanged(true);
  };
  Control& size = d.add(ControlKind::Spin, "フォントサイズ", font, 4);
  size.minimum = kFontSizeMin;
  size.maximum = kFontSizeMax;
  size.value = readSettingInt(b.store(), "FONTSIZE", e.settings.fontSize);
  size.onChange = [&e, textChanged](Dialog&, Control& c) {
    write(e, "FONTSIZE", std::clamp(c.value, kFontSizeMin, kFontSizeMax), true);
    textChanged(true);
  };
  Control& remark = b.label(font, 5, 0, "※. 問題が生ずる場合、readme.txt をご確認ください。");
  remark.columnSpan = 3;

  // The window colour: the sliders read upwards from 0 to 255 and change nothing on the
  // screen until the dialog closes; the preview shows the colour at once.
  const int backdrop = b.box(kTextPage, 0, 1, "テキスト背景");
  static const char* const kChannels[] = {"R", "G", "B", "透過"};
  static const char* const kSettings[] = {"TXBG_R", "TXBG_G", "TXBG_B", "TXBG_A"};
  auto showColour = [](Dialog& dlg) {
    const int rgb = dlg.at("R").value << 16 | dlg.at("G").value << 8 | dlg.at("B").value;
    dlg.setValue(dlg.at("プレビュー"), rgb);
  };
  for (int i = 0; i < 4; ++i) {
    Control& s = b.slider(backdrop, 0, i, "", 0, 255, stored(b.store(), e, kSettings[i]));
    s.name = kChannels[i];
    s.vertical = true;
    s.height = 120;
    s.step = 8;
    const char* setting = kSettings[i];
    s.onChange = [&e, setting, textChanged, showColour](Dialog& dlg, Control& c) {
      write(e, setting, c.value, true);
      showColour(dlg);
      textChanged(false);
    };
  }
  Control& names = b.label(backdrop, 1, 0, "R       G       B        透過");
  names.columnSpan = 4;
  // Ours: the window hides the scene behind it, whatever "透過" says (kept for when it
  // goes off again).
  Control& opaque = b.playerCheck(backdrop, 2, 0, "不透明にする", "OpaqueWindow",
                                  &Settings::opaqueWindow, [textChanged] { textChanged(false); });
  opaque.columnSpan = 4;
  Control& swatch = d.add(ControlKind::Swatch, "", backdrop, 0, 4);
  swatch.name = "プレビュー";
  swatch.width = 73;
  swatch.height = 49;
  b.button(backdrop, 1, 4, "Default", [&e, showColour, textChanged](Dialog& dlg, Control&) {
    const int values[] = {0, 0, 0, kDefaultBackdropOpacity};
    for (int i = 0; i < 4; ++i) {
      dlg.setValue(dlg.at(kChannels[i]), values[i]);
      write(e, kSettings[i], values[i], true);
    }
    showColour(dlg);
    textChanged(false);
  });
}

void addCopyrightPage(Builder& b) {
  const int notice = b.box(kCopyrightPage, 0, 0);
  b.label(notice, 0, 0, "本製品は以下の技術及び著作物を利用しております");
  b.label(notice, 1, 0, "Ogg Vorbis 音声コーデック　Copyright (c) 2002-2020, Xiph.Org Foundation");
}

}  // namespace

Dialog buildConfigDialog(Engine& e) {
  Dialog d("config", "設定");
  for (const char* page : {"システム設定", "音設定", "テキスト設定", "著作権表示", "シーン設定"})
    d.addPage(page);
  Builder b(e, d);
  addSystemPage(b);
  addSoundPage(e, b);
  addTextPage(e, b, d);
  addCopyrightPage(b);
  addScenePreferenceGroups(e, d, b.box(kScenePage, 0, 0), gameScenePreferenceCaptions(e));
  const int buttons = b.box(-1, 0, 0);
  b.button(buttons, 0, 0, "閉じる", [](Dialog& dlg, Control&) { dlg.close(); }).align =
      Align::Right;
  d.finish();

  // The colour preview starts from the sliders as they stand (values brought into range).
  const int rgb = d.at("R").value << 16 | d.at("G").value << 8 | d.at("B").value;
  d.setValue(d.at("プレビュー"), rgb);
  d.showPage(e.dialogs.configPage < 0 ? kScenePage : e.dialogs.configPage);
  e.dialogs.textSettingsChanged = false;
  return d;
}

void ShowConfigDialog(Engine& e, ConfigOpenedFrom from) {
  const bool fromStrip = from == ConfigOpenedFrom::ToolStrip;
  if (fromStrip) {
    if (e.run.busy) return;
    clearSkipAndAuto(e);
    PlaySoundCue(e.soundSystem(), "SSE07");
    e.run.busy = 1;
    e.run.interpreterEnabled = 0;
  }
  Dialog d = buildConfigDialog(e);
  runDialog(e, d);
  e.dialogs.configPage = d.page();
  RereadAfterDialog(e);
  if (fromStrip) {
    e.run.interpreterEnabled = 1;
    e.run.busy = 0;
    e.applyToolStrip();
  }
}

void RereadAfterDialog(Engine& e) {
  if (e.dialogs.textSettingsChanged) {
    e.dialogs.textSettingsChanged = false;
    BuildPanelSource(e);
    RebuildGlyphCache(e);
    const bool specialScreen =
        e.run.backlogOpen || e.run.gameMode == kPageHistory || e.run.gameMode == kWindowHidden;
    if (!specialScreen) {
      ComposeScreen(e);
      // Text put while the message window is closed lies on the scene itself.
      if (!e.page.windowShown && e.page.windowState != 1 && e.vars.sys[sys::kFullScreenText] == 0)
        RedrawPage(e.text(), false);
      showSurface(e.host, e.surfaces, e.surfaces.screen);
    }
  }

  SettingsStore store = openStore(e);
  Settings& s = e.settings;
  s.delay = store.readInt("Delay", s.delay);
  s.gMode = store.readInt("GMode", s.gMode);
  s.sMode = readSettingInt(store, "SMode", s.sMode);
  // The narrow-desktop rule of start-up holds here too: the window mode is the
  // borderless one there.
  const int wanted = s.sMode == 0 && e.host.desktopSize().x <= 600 ? 2 : s.sMode;
  if (wanted == e.display.mode) return;
  const std::int32_t busy = e.run.busy;
  e.run.busy = 1;
  if (e.display.mode != 0) {
    e.host.sleep(100);
    e.host.pumpEvents();
    e.leaveFullScreen();
  }
  e.display.mode = wanted;
  if (wanted != 0) {
    e.enterFullScreen();
    e.host.sleep(100);
    e.host.pumpEvents();
  }
  e.run.busy = busy;
  store.writeInt("SMode", s.sMode);
}

}  // namespace torvan
