// What the engine keeps of its dialogs between showings, and the one open now.
#pragma once

namespace torvan {

class Dialog;

struct DialogState {
  // The dialog on the screen (the innermost, when one opened another), or nullptr.
  Dialog* open = nullptr;
  // The configuration dialog's text page changed something that the engine applies
  // when the dialog closes (font, size, window colour).
  bool textSettingsChanged = false;
  // The configuration dialog's page last shown; -1 before its first showing.
  int configPage = -1;
  // The save/load list: the row selected last (a list position) and the last sort.
  int saveListRow = 0;
  int saveListSortColumn = 0;
  bool saveListSortAscending = false;
};

}  // namespace torvan
