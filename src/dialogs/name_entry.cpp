#include "dialogs/name_entry.h"

#include "base/settings_store.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "dialogs/dialog.h"
#include "dialogs/run_dialog.h"
#include "script/commands.h"

namespace torvan {

namespace {

constexpr const char* kDefaultName = "蒼真";
constexpr std::size_t kMaxNameBytes = 8;

std::string defaultNameSjis() {
  auto s = utf8ToSjis(kDefaultName);
  return s ? *s : std::string();
}

void label(Dialog& d, int box, int row, std::string text) {
  Control& c = d.add(ControlKind::Label, text, box, row);
  c.text = std::move(text);
  c.columnSpan = 2;
}

Control& editBox(Dialog& d, int box, int row, std::string name, std::string text) {
  Control& c = d.add(ControlKind::Edit, "名前", box, row);
  c.name = std::move(name);
  c.text = std::move(text);
  c.columnSpan = 2;
  c.width = 160;
  return c;
}

void button(Dialog& d, int box, int column, std::string caption, ControlHandler onPress) {
  d.add(ControlKind::Button, std::move(caption), box, 0, column).onPress = std::move(onPress);
}

}  // namespace

std::optional<std::string> acceptedName(std::string_view utf8) {
  auto sjis = utf8ToSjis(utf8);
  if (!sjis || sjis->empty() || sjis->size() > kMaxNameBytes || sjis->size() % 2 != 0)
    return std::nullopt;
  // Two bytes at a time, each step a lead byte: full-width characters only.
  for (std::size_t i = 0; i < sjis->size(); i += 2)
    if (!isSjisLead(static_cast<unsigned char>((*sjis)[i]))) return std::nullopt;
  return *sjis;
}

Dialog buildNameEntry(Engine& e) {
  Dialog d("name", "名前の変更");
  d.escapeCloses = false;
  d.titleBarButtons = false;
  d.stayOnTop = true;
  d.defaultButton = "ＯＫ";

  const int box = d.addBox(-1, 0, 0);
  label(d, box, 0, "主人公の名前を入力してください。");
  label(d, box, 1, "（全角４文字以内）");
  const std::string first = sjisToUtf8(e.vars.string(0));
  const std::string second = sjisToUtf8(e.vars.string(1));
  editBox(d, box, 2, "名前", first);
  // The second name has no place in the story's questions, so its box stays hidden; but
  // the dialog closes only when both names are accepted, and a stored second name that
  // is not (edited by hand in the settings file) would keep it open for good. Then the
  // box shows, so that the player can mend it.
  Control& secondBox = editBox(d, box, 4, "名前2", second);
  secondBox.visible = !acceptedName(second).has_value();

  const int buttons = d.addBox(-1, 1, 0);
  button(d, buttons, 0, "デフォルト", [](Dialog& dlg, Control&) {
    dlg.setText(dlg.at("名前"), kDefaultName);
    dlg.setText(dlg.at("名前2"), kDefaultName);
  });
  button(d, buttons, 1, "ＯＫ", [&e](Dialog& dlg, Control&) {
    Control& firstBox = dlg.at("名前");
    std::optional<std::string> name = acceptedName(firstBox.text);
    if (!name) {
      dlg.setText(firstBox, sjisToUtf8(e.vars.string(0)));
      return;
    }
    e.settings.playerName = *name;
    e.vars.setString(0, *name);
    Control& secondBox = dlg.at("名前2");
    std::optional<std::string> name2 = acceptedName(secondBox.text);
    if (!name2) {
      dlg.setText(secondBox, sjisToUtf8(e.vars.string(1)));
      return;
    }
    e.settings.playerName2 = *name2;
    e.vars.setString(1, *name2);
    SettingsStore store(e.options.settingsFile, kSettingsSection);
    store.writeString("PlayerName", *name);
    store.writeString("PlayerName2", *name2);
    dlg.close();
  });
  d.finish();
  return d;
}

void AskPlayerName(Engine& e) {
  e.run.busy = 1;
  breakOnSelect(e);
  Dialog d = buildNameEntry(e);
  runDialog(e, d);
  const std::string fallback = defaultNameSjis();
  e.vars.sys[6] = (e.vars.string(0) == fallback && e.vars.string(1) == fallback) ? 0 : 1;
  e.run.busy = 0;
}

}  // namespace torvan
