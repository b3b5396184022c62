#include "save/save_list.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "base/file_io.h"
#include "base/log.h"
#include "base/sjis.h"
#include "core/engine.h"
#include "dialogs/dialog.h"
#include "dialogs/run_dialog.h"
#include "save/slots.h"

namespace torvan {

namespace {

constexpr const char* kListName = "スロット一覧";
constexpr const char* kCommentName = "コメント";
constexpr const char* kCommentButton = "コメント登録(最大全角15文字)";
constexpr const char* kDeleteButton = "削除";
constexpr const char* kCloseButton = "閉じる";
constexpr const char* kThumbnailName = "サムネイル";
// Every slot is listed, the quick-save slot last.
constexpr int kListedSlots = kQuickSaveSlot;
enum Column { kSlotColumn, kDateColumn, kDetailColumn, kCommentColumn };

std::string headerText(ByteSpan header, std::size_t from, std::size_t to) {
  if (header.size() < to) to = header.size();
  if (from >= to) return {};
  return sjisToUtf8(fieldText(header.subspan(from, to - from)));
}

std::string slotCaption(int slot) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", slot);
  return text;
}

// What an empty or a damaged slot's date column says in the language read.
std::string slotStateText(const Engine& e, const char* original) {
  return systemText(e.translation, original).utf8;
}

// A row that has nothing to load: no file, or one too short for its header.
bool nothingToLoad(const Engine& e, const std::string& date) {
  return date == slotStateText(e, kEmptySlotText) || date == slotStateText(e, kDamagedSlotText);
}

// The scene the slot was saved at, or nothing for a file that is not a whole slot.
Surface thumbnailOf(const Engine& e, int slot) {
  const std::string path = slotPath(e, slot);
  auto data = readFile(path, kSlotFileBytes);
  if (!data) return {};
  auto image = parseSlot(*data, path);
  if (!image) return {};
  return thumbnailSurface(**image);
}

std::vector<std::string> rowOf(const Engine& e, int slot) {
  if (auto header = ReadSlotHeader(e, slot)) {
    const SlotListRow row = slotListRowFromHeader(ByteSpan(
        reinterpret_cast<const std::uint8_t*>(header->bytes.data()), header->bytes.size()));
    // The chapter title the slot keeps (after the header's space), as the language read
    // names it.
    std::string detail = row.detail;
    const std::string title = detail.substr(std::min(detail.find_first_not_of(' '), detail.size()));
    if (auto sjis = utf8ToSjis(title))
      if (ShownText shown = translatedTitle(e.translation, *sjis); shown.translated)
        detail = detail.substr(0, detail.size() - title.size()) + shown.utf8;
    return {slotCaption(slot), row.date, detail, row.comment};
  }
  if (fileExists(slotPath(e, slot))) {
    warn(slotPath(e, slot) + ": shorter than a slot header; listed as damaged");
    return {slotCaption(slot), slotStateText(e, kDamagedSlotText), " ", " "};
  }
  return {slotCaption(slot), slotStateText(e, kEmptySlotText), " ", " "};
}

// The comment as the slot files hold it: Shift-JIS. Characters Shift-JIS cannot hold
// are refused with a message rather than stored as something else.
std::optional<std::string> commentBytes(Engine& e, const std::string& utf8) {
  auto sjis = utf8ToSjis(utf8);
  if (sjis) return *sjis;
  e.host.messageBox(systemText(e.translation, "コメント").utf8,
                    systemText(e.translation, "コメントに使えない文字が含まれています。").utf8,
                    MessageIcon::Warning, MessageButtons::Ok);
  return std::nullopt;
}

struct SaveList {
  Engine& e;
  int mode;
  std::string mainCaption;

  Control& list(Dialog& d) const { return d.at(kListName); }

  // The selected row's slot, or 0.
  int selectedSlot(Dialog& d) const {
    const int id = list(d).selectedId();
    return id >= 1 && id <= kListedSlots ? id : 0;
  }
  const std::string& selectedDate(Dialog& d) const {
    Control& l = list(d);
    return l.rows[std::size_t(l.value)][kDateColumn];
  }

  void selectionChanged(Dialog& d) const {
    Control& l = list(d);
    if (l.value < 0) return;
    e.dialogs.saveListRow = l.value;
    Control& comment = d.at(kCommentName);
    Control& button = d.at(kCommentButton);
    const int slot = selectedSlot(d);
    auto header =
        slot && !nothingToLoad(e, selectedDate(d)) ? ReadSlotHeader(e, slot) : std::nullopt;
    Control& thumbnail = d.at(kThumbnailName);
    if (!header) {
      d.setText(comment, "");
      d.setEnabled(button, false);
      d.setPicture(thumbnail, {});
      return;
    }
    d.setPicture(thumbnail, thumbnailOf(e, slot));
    d.setEnabled(button, true);
    d.setText(comment, slotListRowFromHeader(
                           ByteSpan(reinterpret_cast<const std::uint8_t*>(header->bytes.data()),
                                    header->bytes.size()))
                           .comment);
  }

  // Stores the edit box's comment in the slot and shows what was stored (cut to 30 bytes).
  bool storeComment(Dialog& d, int slot) const {
    Control& comment = d.at(kCommentName);
    auto sjis = commentBytes(e, comment.text);
    if (!sjis) return false;
    auto stored = WriteSlotComment(e, slot, *sjis);
    if (!stored) {
      warn(stored.error());
      e.host.messageBox(systemText(e.translation, "コメント").utf8,
                        systemText(e.translation, "コメントを書き込めませんでした。").utf8,
                        MessageIcon::Warning, MessageButtons::Ok);
      return false;
    }
    d.setText(comment, sjisToUtf8(*stored));
    return true;
  }

  void mainAction(Dialog& d) const {
    Control& l = list(d);
    if (l.value < 0 || l.value >= int(l.rows.size())) return;
    const int slot = selectedSlot(d);
    Control& main = d.at(mainCaption);
    if (slot == 0 || !main.enabled) return;
    if (mode != kSaveListLoad) {
      // The button stays disabled while the slot is written, so a second click cannot
      // start another save.
      d.setEnabled(main, false);
      if (SaveSlot(e, slot, true)) storeComment(d, slot);
      d.setEnabled(main, true);
    } else {
      if (nothingToLoad(e, selectedDate(d))) return;
      d.setEnabled(main, false);
      LoadSlot(e, slot, true);
      d.setEnabled(main, true);
    }
    d.close();
  }

  void commentPressed(Dialog& d) const {
    const int slot = selectedSlot(d);
    if (slot == 0 || !storeComment(d, slot)) return;
    // The list shows the comment now stored, not the one the dialog opened with.
    Control& l = list(d);
    auto rows = l.rows;
    rows[std::size_t(l.value)][kCommentColumn] = d.at(kCommentName).text;
    d.setRows(l, std::move(rows), l.rowIds);
  }

  void deletePressed(Dialog& d) const {
    Control& l = list(d);
    const int slot = selectedSlot(d);
    if (slot == 0 || l.value < 0) return;
    if (selectedDate(d) == slotStateText(e, kEmptySlotText)) return;
    // One click would otherwise lose a save for good.
    if (e.host.messageBox(systemText(e.translation, "削除").utf8,
                          systemText(e.translation, "削除しますか？").utf8, MessageIcon::Question,
                          MessageButtons::OkCancel) != MessageAnswer::Ok)
      return;
    if (Status s = DeleteSlot(e, slot); !s) {
      warn(s.error());
      e.host.messageBox(systemText(e.translation, "削除").utf8,
                        systemText(e.translation, "削除できませんでした。").utf8,
                        MessageIcon::Warning, MessageButtons::Ok);
      return;
    }
    auto rows = l.rows;
    rows[std::size_t(l.value)] = {slotCaption(slot), slotStateText(e, kEmptySlotText), "", ""};
    d.setRows(l, std::move(rows), l.rowIds);
    // The comment box and its button follow the now empty slot.
    selectionChanged(d);
  }
};

}  // namespace

SlotListRow slotListRowFromHeader(ByteSpan header) {
  return {headerText(header, 0, 19), headerText(header, 20, 95), headerText(header, 96, 128)};
}

Dialog buildSaveLoadDialog(Engine& e, int mode) {
  const std::string caption = mode != kSaveListLoad ? "セーブ" : "ロード";
  Dialog d("savelist", caption);
  auto state = std::make_shared<SaveList>(SaveList{e, mode, caption});

  const int top = d.addBox(-1, 0, 0);
  Control& label = d.add(ControlKind::Label, "", top, 0);
  label.name = "見出し";
  label.text = caption;
  Control& list = d.add(ControlKind::List, "", top, 1);
  list.name = kListName;
  list.items = {"スロット", "更新日時", "詳細", "ユーザーコメント"};
  list.width = 465;
  list.height = 313;
  std::vector<std::vector<std::string>> rows;
  std::vector<int> ids;
  for (int slot = 1; slot <= kListedSlots; ++slot) {
    rows.push_back(rowOf(e, slot));
    ids.push_back(slot);
  }
  list.rows = std::move(rows);
  list.rowIds = std::move(ids);
  // The last sort is remembered, the rows are not: they come in slot order, and a click
  // on the column sorted last turns its direction.
  list.sortColumn = e.dialogs.saveListSortColumn;
  list.sortAscending = e.dialogs.saveListSortAscending;
  list.sortShown = false;
  list.value = std::clamp(e.dialogs.saveListRow, 0, kListedSlots - 1);
  list.onChange = [state](Dialog& dlg, Control&) { state->selectionChanged(dlg); };
  list.onPress = [state](Dialog& dlg, Control&) { state->mainAction(dlg); };
  // Beside the list, so that a player finds a save by its scene.
  Control& thumbnail = d.add(ControlKind::Picture, "", top, 1, 1);
  thumbnail.name = kThumbnailName;
  thumbnail.width = kThumbnailWidth + 4;
  thumbnail.height = kThumbnailHeight + 4;
  thumbnail.align = Align::Centre;

  const int bottom = d.addBox(-1, 1, 0);
  Control& commentButton = d.add(ControlKind::Button, kCommentButton, bottom, 0, 0);
  commentButton.enabled = false;
  commentButton.onPress = [state](Dialog& dlg, Control&) { state->commentPressed(dlg); };
  Control& comment = d.add(ControlKind::Edit, "", bottom, 1, 0);
  comment.name = kCommentName;
  comment.width = 177;
  d.add(ControlKind::Button, kDeleteButton, bottom, 0, 1).onPress = [state](Dialog& dlg, Control&) {
    state->deletePressed(dlg);
  };
  d.add(ControlKind::Button, kCloseButton, bottom, 0, 2).onPress = [](Dialog& dlg, Control&) {
    dlg.close();
  };
  d.add(ControlKind::Button, caption, bottom, 0, 3).onPress = [state](Dialog& dlg, Control&) {
    state->mainAction(dlg);
  };
  // Up, Down and Enter work the list at once.
  d.initialFocus = kListName;
  d.finish();
  state->selectionChanged(d);
  return d;
}

void OpenSaveLoadDialog(Engine& e, int mode) {
  Dialog d = buildSaveLoadDialog(e, mode);
  runDialog(e, d);
  const Control& list = d.at(kListName);
  e.dialogs.saveListSortColumn = list.sortColumn;
  e.dialogs.saveListSortAscending = list.sortAscending;
}

}  // namespace torvan
