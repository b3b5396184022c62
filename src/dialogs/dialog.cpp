/*
 * A dialog kept as plain data: pages, boxes and controls in vectors, with controls found by name
 * rather than kept by index. Builders call addPage, addBox and add, then finish, which brings
 * every value into range and names each control. Input methods (press, check, choose, change,
 * edit, selectRow, openRow, sortBy, key) work only on reachable controls; when a value really
 * changes they go through changed, which calls touch and then the control's onChange. The set*
 * methods call touch but never onChange.
 */
#include "dialogs/dialog.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <numeric>
#include <utility>

namespace torvan {

namespace {

// True only when the whole string is a base-10 integer that fits in long long: "12a" and "" give
// false, and so does a number out of range, because from_chars then reports an error.
bool wholeNumber(const std::string& s, long long& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Numbers sort as numbers, everything else by its bytes; a number comes before text.
bool cellLess(const std::string& a, const std::string& b) {
  // Examples: "9" comes before "10" because both are numbers. "10" comes before "abc" because a
  // number comes before text. "abc" comes before "abd" by comparing bytes.
  long long x = 0, y = 0;
  const bool nx = wholeNumber(a, x), ny = wholeNumber(b, y);
  if (nx && ny) return x < y;
  if (nx != ny) return nx;
  return a < b;
}

}  // namespace

// The range rules for each kind. A Radio value is clamped into its items and is -1 only when it
// has no items, so 7 with three items becomes 2. Combo and List keep -1 to mean nothing is chosen.
// A Slider whose maximum is below its minimum is held at the minimum. A Swatch keeps only the low
// 24 bits.
int clampToControl(const Control& c, int value) {
  switch (c.kind) {
    case ControlKind::Check:
      return value != 0 ? 1 : 0;
    case ControlKind::Radio:
      return c.items.empty() ? -1 : std::clamp(value, 0, int(c.items.size()) - 1);
    case ControlKind::Combo:
      return value < 0 || c.items.empty() ? -1 : std::min(value, int(c.items.size()) - 1);
    case ControlKind::List:
      return value < 0 || c.rows.empty() ? -1 : std::min(value, int(c.rows.size()) - 1);
    case ControlKind::Slider:
    case ControlKind::Spin:
      return std::clamp(value, c.minimum, std::max(c.minimum, c.maximum));
    case ControlKind::Swatch:
      return value & 0xFFFFFF;
    default:
      return value;
  }
}

// Returns the row's id, not its position, so a selection still points at the same row after
// setRows or sortBy reorders the list.
int Control::selectedId() const {
  if (kind != ControlKind::List || value < 0 || value >= int(rowIds.size())) return -1;
  return rowIds[std::size_t(value)];
}

Dialog::Dialog(std::string kind, std::string caption)
    : kind_(std::move(kind)), caption_(std::move(caption)) {}

// Boxes refer to a page by the index returned here.
int Dialog::addPage(std::string caption) {
  pages_.push_back(std::move(caption));
  return int(pages_.size()) - 1;
}

int Dialog::addBox(DialogBox box) {
  boxes_.push_back(std::move(box));
  return int(boxes_.size()) - 1;
}

Control& Dialog::add(Control control) {
  // A List whose ids don't match its rows gets ids 0..n-1, so each id equals the row's starting
  // position.
  if (control.kind == ControlKind::List && control.rowIds.size() != control.rows.size()) {
    control.rowIds.resize(control.rows.size());
    std::iota(control.rowIds.begin(), control.rowIds.end(), 0);
  }
  controls_.push_back(std::move(control));
  return controls_.back();
}

Control& Dialog::add(ControlKind kind, std::string caption, int box, int row, int column) {
  Control c;
  c.kind = kind;
  c.caption = std::move(caption);
  c.box = box;
  c.row = row;
  c.column = column;
  return add(std::move(c));
}

// Brings every value into range and names each unnamed control. A control is named by its caption
// when no other control has the same caption or when its box has no caption. Otherwise its name is
// "box/caption", so of two "BGM" controls, the one in box "ボリューム" becomes "ボリューム/BGM".
void Dialog::finish() {
  for (Control& c : controls_) {
    c.value = clampToControl(c, c.value);
    if (!c.name.empty()) continue;
    const bool unique = std::count_if(controls_.begin(), controls_.end(), [&](const Control& o) {
                          return o.caption == c.caption;
                        }) == 1;
    const std::string& box =
        c.box >= 0 && c.box < int(boxes_.size()) ? boxes_[std::size_t(c.box)].caption : "";
    c.name = unique || box.empty() ? c.caption : box + "/" + c.caption;
  }
}

// finish runs first so names come from the untranslated captions, and at() lookups still work
// afterwards. Only a Label's text is translated; other controls' text is left as it is.
void Dialog::translateTexts(const std::function<std::string(std::string_view)>& shown) {
  finish();
  caption_ = shown(caption_);
  for (std::string& page : pages_) page = shown(page);
  for (DialogBox& box : boxes_) box.caption = shown(box.caption);
  for (Control& c : controls_) {
    c.caption = shown(c.caption);
    c.tip = shown(c.tip);
    for (std::string& item : c.items) item = shown(item);
    if (c.kind == ControlKind::Label) c.text = shown(c.text);
  }
}

// An exact name match wins. Otherwise the name is matched against "box/caption" built from the
// current captions, which are the translated ones after translateTexts.
Control* Dialog::find(std::string_view name) {
  for (Control& c : controls_)
    if (c.name == name) return &c;
  for (Control& c : controls_) {
    if (c.caption.empty() || c.box < 0 || c.box >= int(boxes_.size())) continue;
    const std::string& box = boxes_[std::size_t(c.box)].caption;
    if (!box.empty() && name == box + "/" + c.caption) return &c;
  }
  return nullptr;
}

const Control* Dialog::find(std::string_view name) const {
  return const_cast<Dialog*>(this)->find(name);
}

Control& Dialog::at(std::string_view name) {
  Control* c = find(name);
  // Handlers name controls their own dialog built: a miss is a programming error.
  if (!c) std::abort();
  return *c;
}

int Dialog::pageOf(const Control& c) const {
  if (c.box < 0 || c.box >= int(boxes_.size())) return -1;
  return boxes_[std::size_t(c.box)].page;
}

// A control is reachable when it is visible and enabled, and it either belongs to no page (no
// valid box, or a box with page -1) or sits on the current page.
bool Dialog::reachable(const Control& c) const {
  if (!c.visible || !c.enabled) return false;
  const int p = pageOf(c);
  return p < 0 || p == page_;
}

// Returns the first visible List on the current page or on no page. Unlike reachable, this does
// not check whether the list is enabled.
Control* Dialog::currentList() {
  for (Control& c : controls_) {
    if (c.kind != ControlKind::List || !c.visible) continue;
    const int p = pageOf(c);
    if (p < 0 || p == page_) return &c;
  }
  return nullptr;
}

// Changes made by the program: the value is clamped and touch is called, but onChange does not
// run.
void Dialog::setValue(Control& c, int value) {
  c.value = clampToControl(c, value);
  touch();
}

void Dialog::setText(Control& c, std::string utf8) {
  c.text = std::move(utf8);
  touch();
}

void Dialog::setPicture(Control& c, Surface picture) {
  c.picture = std::move(picture);
  touch();
}

void Dialog::setEnabled(Control& c, bool enabled) {
  c.enabled = enabled;
  touch();
}

void Dialog::setVisible(Control& c, bool visible) {
  c.visible = visible;
  touch();
}

void Dialog::setRows(Control& list, std::vector<std::vector<std::string>> rows,
                     std::vector<int> ids) {
  // The selection is carried over by id. For example, if id 5 was at row 2 and the new rows put id
  // 5 at row 0, value becomes 0. If id 5 is gone, value becomes -1.
  const int selected = list.selectedId();
  list.rows = std::move(rows);
  list.rowIds = std::move(ids);
  if (list.rowIds.size() != list.rows.size()) {
    list.rowIds.resize(list.rows.size());
    std::iota(list.rowIds.begin(), list.rowIds.end(), 0);
  }
  auto at = std::find(list.rowIds.begin(), list.rowIds.end(), selected);
  list.value = selected >= 0 && at != list.rowIds.end() ? int(at - list.rowIds.begin()) : -1;
  touch();
}

void Dialog::showPage(int page) {
  // An out-of-range page or the page already shown does nothing, so onPageChange runs only on a
  // real change.
  if (page < 0 || page >= int(pages_.size()) || page == page_) return;
  page_ = page;
  touch();
  if (onPageChange) onPageChange(*this);
}

void Dialog::changed(Control& c) {
  touch();
  if (c.onChange) c.onChange(*this, c);
}

bool Dialog::press(Control& button) {
  if (button.kind != ControlKind::Button || !reachable(button)) return false;
  touch();
  if (button.onPress) button.onPress(*this, button);
  return true;
}

bool Dialog::check(Control& box, bool on) {
  if (box.kind != ControlKind::Check || !reachable(box)) return false;
  const int value = on ? 1 : 0;
  // Setting the value the box already has reports success without running onChange.
  if (box.value == value) return true;
  box.value = value;
  changed(box);
  return true;
}

bool Dialog::choose(Control& group, int item) {
  if (group.kind != ControlKind::Radio || !reachable(group)) return false;
  if (item < 0 || item >= int(group.items.size())) return false;
  // Clicking the item already chosen still counts: it writes its value again.
  group.value = item;
  changed(group);
  return true;
}

// Only Slider, Spin and Combo accept a value here. A Combo rejects an index out of range, while a
// Slider clamps it: 300 on a 0..255 slider becomes 255. If the slider is already at 255, onChange
// does not run.
bool Dialog::change(Control& c, int value) {
  if (!reachable(c)) return false;
  switch (c.kind) {
    case ControlKind::Slider:
    case ControlKind::Spin:
      break;
    case ControlKind::Combo:
      if (value < 0 || value >= int(c.items.size())) return false;
      break;
    default:
      return false;
  }
  value = clampToControl(c, value);
  if (c.value == value) return true;
  c.value = value;
  changed(c);
  return true;
}

bool Dialog::edit(Control& box, std::string utf8) {
  if (box.kind != ControlKind::Edit || !reachable(box)) return false;
  if (box.text == utf8) return true;
  box.text = std::move(utf8);
  changed(box);
  return true;
}

// Returns false only for an index out of range. The page already shown returns true and does
// nothing.
bool Dialog::selectPage(int page) {
  if (page < 0 || page >= int(pages_.size())) return false;
  showPage(page);
  return true;
}

bool Dialog::selectRow(Control& list, int row) {
  if (list.kind != ControlKind::List || !reachable(list)) return false;
  if (row < 0 || row >= int(list.rows.size())) return false;
  if (list.value == row) return true;
  list.value = row;
  changed(list);
  return true;
}

// Selecting the row runs onChange if the row moved, and then onPress runs as the row is opened.
bool Dialog::openRow(Control& list, int row) {
  if (!selectRow(list, row)) return false;
  touch();
  if (list.onPress) list.onPress(*this, list);
  return true;
}

// The column must index the list's items, which act as its headers. Sorting the same column again
// reverses the order; a new column starts ascending. The stable sort keeps equal rows in their
// previous order. A row that is missing the cell sorts as an empty string, which counts as text
// and so falls after the numbers.
bool Dialog::sortBy(Control& list, int column) {
  if (list.kind != ControlKind::List || !reachable(list)) return false;
  if (column < 0 || column >= int(list.items.size())) return false;
  list.sortAscending = list.sortColumn == column ? !list.sortAscending : true;
  list.sortColumn = column;
  list.sortShown = true;
  std::vector<std::size_t> order(list.rows.size());
  std::iota(order.begin(), order.end(), 0);
  const auto cell = [&](std::size_t r) -> const std::string& {
    static const std::string kNone;
    const auto& cells = list.rows[r];
    return std::size_t(column) < cells.size() ? cells[std::size_t(column)] : kNone;
  };
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return list.sortAscending ? cellLess(cell(a), cell(b)) : cellLess(cell(b), cell(a));
  });
  const int selected = list.selectedId();
  std::vector<std::vector<std::string>> rows;
  std::vector<int> ids;
  for (std::size_t r : order) {
    rows.push_back(std::move(list.rows[r]));
    ids.push_back(list.rowIds[r]);
  }
  list.rows = std::move(rows);
  list.rowIds = std::move(ids);
  auto at = std::find(list.rowIds.begin(), list.rowIds.end(), selected);
  list.value = selected >= 0 && at != list.rowIds.end() ? int(at - list.rowIds.begin()) : -1;
  touch();
  return true;
}

// onKey gets the key first, and returning true consumes it. Esc calls touch even when the dialog
// does not close. Enter presses the default button if one is named, and otherwise opens the
// selected row of the current list. Up or Down with no selection selects row 0; otherwise the
// selection moves one row and stops at either end.
void Dialog::key(DialogKey k) {
  if (onKey && onKey(*this, k)) return;
  switch (k) {
    case DialogKey::Esc:
      if (escapeCloses) close();
      touch();
      break;
    case DialogKey::Enter:
      if (!defaultButton.empty()) {
        if (Control* b = find(defaultButton)) press(*b);
      } else if (Control* list = currentList(); list && list->value >= 0) {
        openRow(*list, list->value);
      }
      break;
    case DialogKey::Up:
    case DialogKey::Down:
      if (Control* list = currentList(); list && !list->rows.empty()) {
        const int last = int(list->rows.size()) - 1;
        int row = list->value;
        if (row < 0)
          row = 0;
        else
          row = std::clamp(row + (k == DialogKey::Up ? -1 : 1), 0, last);
        selectRow(*list, row);
      }
      break;
  }
}

// Returns lowercase names, and "" for a value that matches no enumerator.
const char* controlKindName(ControlKind k) {
  switch (k) {
    case ControlKind::Button:
      return "button";
    case ControlKind::Check:
      return "check";
    case ControlKind::Radio:
      return "radio";
    case ControlKind::Slider:
      return "slider";
    case ControlKind::Spin:
      return "spin";
    case ControlKind::Combo:
      return "combo";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::Label:
      return "label";
    case ControlKind::Swatch:
      return "swatch";
    case ControlKind::List:
      return "list";
    case ControlKind::Picture:
      return "picture";
  }
  return "";
}

}  // namespace torvan
