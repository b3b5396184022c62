// A modal dialog as the engine keeps it: its controls with their values, enabled and
// visible states, where they sit, and what happens when the player changes them. It
// knows nothing of any window system. The desktop shell shows it with real widgets and
// the headless host drives it from the events file; both act on it only through the
// player actions below, so a dialog behaves the same in both and is tested headless.
//
// A dialog of the engine is a function that builds one of these (its controls, its
// layout and handlers that capture the engine), shows it with runDialog and reads what
// it needs afterwards. Layout is a grid: pages (tabs, optional) hold boxes (a framed
// group when the box has a caption), boxes sit in a grid of the page and hold controls
// in a grid of their own. A control with a caption of its own beside it (slider, spin
// box, drop-down, edit box) shows that caption in the cell left of it, or above it for
// vertical sliders and edit boxes.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/surface.h"

namespace torvan {

enum class ControlKind {
  Button,   // push button: caption
  Check,    // check box: value 0 or 1
  Radio,    // radio group: caption is the group's, items its choices, value the index
  Slider,   // value in minimum..maximum
  Spin,     // spin box: value in minimum..maximum
  Combo,    // drop-down list: items, value the index or -1 for none
  Edit,     // one-line edit box: text (UTF-8)
  Label,    // static text: text
  Swatch,   // a box filled with a colour: value 0xRRGGBB
  List,     // list view: items are the column headers, rows the cells, value the selection
  Picture,  // a picture shown as it is: picture (none while empty), in a box of width x height
};

enum class DialogKey { Esc, Enter, Up, Down };
enum class Align { Left, Centre, Right };

class Dialog;
struct Control;
using DialogHandler = std::function<void(Dialog&)>;
// Runs with the dialog and the control the player acted on.
using ControlHandler = std::function<void(Dialog&, Control&)>;

struct Control {
  ControlKind kind = ControlKind::Label;
  // What the events file, the state dump and the dialogs page call it: the caption where it
  // is unique in the dialog, "BOX/CAPTION" where it is not, or a name given by hand to
  // a control without a caption. Filled in by Dialog::finish when left empty.
  std::string name;
  std::string caption;  // UTF-8, as shown
  std::string tip;      // a short help text (tool tip), optional

  // Layout: the box and the cell in the box's grid.
  int box = 0;
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
  Align align = Align::Left;
  int width = 0, height = 0;  // fixed size in pixels, 0 for the natural size

  // Radio items, drop-down items or list column headers (UTF-8).
  std::vector<std::string> items;
  int itemColumns = 1;  // radio groups: the items flow over this many columns
  int minimum = 0, maximum = 0;
  bool vertical = false;  // sliders: maximum at the top
  int step = 1;           // sliders and spin boxes: one key or wheel step

  int value = 0;
  std::string text;  // edit boxes and labels
  bool enabled = true;
  bool visible = true;

  // Lists: the rows in the order shown, each the texts of its columns, and what the
  // dialog knows a row by (a slot number, say), which stays with the row when sorted.
  std::vector<std::vector<std::string>> rows;
  std::vector<int> rowIds;
  int sortColumn = -1;  // -1 while unsorted
  bool sortAscending = true;
  // False while the rows are not in the order of the last sort (a dialog that remembers
  // the sort but lists its rows afresh): no header shows a sort mark until the next one.
  bool sortShown = true;

  // Pictures: the pixels shown (blue, green, red), empty for none.
  Surface picture;

  // After the player changed the value, text or selection.
  ControlHandler onChange;
  // A button was pressed, or a list row opened (double click, Enter).
  ControlHandler onPress;

  // The selected list row's id, or -1.
  int selectedId() const;
};

// A box of the layout: a framed group when it has a caption. page -1 puts it under the
// pages (the dialog's own buttons); a dialog without pages has only page -1.
struct DialogBox {
  std::string caption;
  int page = -1;
  int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
};

class Dialog {
 public:
  // kind: what the state dump calls this dialog ("config", "name", ...).
  Dialog(std::string kind, std::string caption);

  const std::string& kind() const { return kind_; }
  const std::string& caption() const { return caption_; }

  // Building. Boxes and controls are numbered in the order they are added; a reference
  // add returns stays valid.
  int addPage(std::string caption);
  int addBox(DialogBox box);
  // A box on a page (-1: under the pages) at a cell of the page's grid.
  int addBox(int page, int row, int column, std::string caption = {}, int rowSpan = 1,
             int columnSpan = 1) {
    return addBox(DialogBox{std::move(caption), page, row, column, rowSpan, columnSpan});
  }
  Control& add(Control control);
  // A control of a kind with its caption, in a cell of a box; the rest to be filled in.
  Control& add(ControlKind kind, std::string caption, int box, int row = 0, int column = 0);
  // Names every control left without one, and brings each value into its control's
  // range. Call once the controls are all added.
  void finish();
  // Puts every caption, item, tip and label the player reads through `shown` (the
  // language read). Names are settled first and stay, so the events file, the state dump
  // and the handlers find each control by its original name.
  void translateTexts(const std::function<std::string(std::string_view)>& shown);

  // How it behaves as a window.
  bool escapeCloses = true;   // Esc (and the title bar's close button) closes it
  std::string defaultButton;  // Enter presses this button; empty: none
  // The control that has the keyboard when the dialog shows; empty: the first edit box,
  // else the first list.
  std::string initialFocus;
  bool stayOnTop = false;       // above the game window even when it loses focus
  bool titleBarButtons = true;  // false: no close button in the title bar
  // Runs before the usual handling of a key; returns true when it took the key.
  std::function<bool(Dialog&, DialogKey)> onKey;
  // The shown page changed (by the player or by a handler).
  DialogHandler onPageChange;

  // Looking up.
  const std::vector<std::string>& pages() const { return pages_; }
  const std::vector<DialogBox>& boxes() const { return boxes_; }
  std::deque<Control>& controls() { return controls_; }
  const std::deque<Control>& controls() const { return controls_; }
  // By name, or by "BOX/CAPTION" for any control that has a caption. nullptr if none.
  Control* find(std::string_view name);
  const Control* find(std::string_view name) const;
  Control& at(std::string_view name);  // must exist
  // The page a control is on (-1 under the pages).
  int pageOf(const Control& c) const;
  // True when the player can reach the control: visible, enabled and on the shown page
  // (or under the pages).
  bool reachable(const Control& c) const;
  // The first visible list on the shown page (or under the pages), or nullptr.
  Control* currentList();

  int page() const { return page_; }
  bool isOpen() const { return open_; }
  // Closes the dialog; the host's modal loop ends and runDialog returns.
  void close() { open_ = false; }

  // Counts changes of any kind, so a view can tell when to refresh its widgets.
  std::uint64_t revision() const { return revision_; }
  void touch() { ++revision_; }

  // What handlers use to change a control without it counting as the player's doing
  // (no onChange runs). Values are brought into range.
  void setValue(Control& c, int value);
  void setText(Control& c, std::string utf8);
  void setEnabled(Control& c, bool enabled);
  void setVisible(Control& c, bool visible);
  void setRows(Control& list, std::vector<std::vector<std::string>> rows, std::vector<int> ids);
  void setPicture(Control& c, Surface picture);
  void showPage(int page);

  // The player's actions, as a window or the events file delivers them. Each returns
  // false, doing nothing, when the player could not do it now (a disabled or hidden
  // control, a page not shown, a value the control cannot take).
  bool press(Control& button);
  bool check(Control& box, bool on);
  bool choose(Control& group, int item);
  bool change(Control& c, int value);  // slider, spin box, drop-down
  bool edit(Control& box, std::string utf8);
  bool selectPage(int page);
  bool selectRow(Control& list, int row);
  bool openRow(Control& list, int row);
  // A click on a column header: sorts by it, the other way round on a second click.
  bool sortBy(Control& list, int column);
  void key(DialogKey k);

 private:
  void changed(Control& c);

  std::string kind_;
  std::string caption_;
  std::vector<std::string> pages_;
  std::vector<DialogBox> boxes_;
  std::deque<Control> controls_;  // references stay valid while controls are added
  int page_ = 0;
  bool open_ = true;
  std::uint64_t revision_ = 0;
};

// The range a control's value is kept in.
int clampToControl(const Control& c, int value);

// The kind's name as the state dump and the browser page write it ("button", "check", ...).
const char* controlKindName(ControlKind k);

}  // namespace torvan
