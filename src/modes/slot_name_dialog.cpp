/*
 * Turns typed text into a slot name and runs the modal dialog that asks for it. The OK handler
 * writes into the caller's result through a reference, so askSlotName keeps that optional alive
 * until runDialog returns. Cancel closes without writing, so the result stays empty.
 */
#include "modes/slot_name_dialog.h"

#include "base/log.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "dialogs/dialog.h"
#include "dialogs/run_dialog.h"

namespace torvan {

std::optional<std::string> slotNameFromText(std::string_view utf8) {
  auto sjis = utf8ToSjis(utf8);
  // Text with no Shift-JIS form gives nullopt, which the OK handler refuses.
  if (!sjis) return std::nullopt;
  // The box takes 36 bytes as typed, but a paste can bring more.
  return std::string(cutSjis(*sjis, kSlotNameBytes));
}

Dialog buildSlotNameDialog(std::string_view name, std::optional<std::string>& result) {
  Dialog d("slotname", "回想スロット");
  d.defaultButton = "OK";
  const int box = d.addBox(-1, 0, 0);
  Control& label =
      d.add(ControlKind::Label, "回想スロットに名前を付けます（全角１８文字まで）", box, 0);
  label.text = label.caption;
  label.columnSpan = 2;
  Control& edit = d.add(ControlKind::Edit, "名前", box, 1);
  edit.text = sjisToUtf8(name);
  edit.columnSpan = 2;
  edit.width = 300;
  const int buttons = d.addBox(-1, 1, 0);
  // original is the edit's text as built, so a refused name puts the box back to the name the
  // dialog opened with.
  d.add(ControlKind::Button, "OK", buttons, 0, 0).onPress = [&result, original = edit.text](
                                                                Dialog& dlg, Control&) {
    Control& box = dlg.at("名前");
    if (auto n = slotNameFromText(box.text)) {
      result = *n;
      dlg.close();
    } else {
      // Characters Shift-JIS cannot hold: the box goes back to what it held.
      warn("slot name has characters Shift-JIS cannot hold; not taken");
      dlg.setText(box, original);
    }
  };
  d.add(ControlKind::Button, "キャンセル", buttons, 0, 1).onPress = [](Dialog& dlg, Control&) {
    dlg.close();
  };
  d.finish();
  return d;
}

std::optional<std::string> askSlotName(Engine& e, std::string_view name) {
  std::optional<std::string> result;
  Dialog d = buildSlotNameDialog(name, result);
  runDialog(e, d);
  return result;
}

}  // namespace torvan
