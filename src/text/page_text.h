// Text reaching the page and the text log: the layout of characters in the text grid
// and the log lines behind the backlog.
#pragma once

#include <string>
#include <string_view>

#include "base/geometry.h"
#include "text/page_history.h"
#include "text/text_log.h"

namespace torvan {

struct TextRoom;
struct TranslationState;

// Places one character (one or two Shift-JIS bytes) at the cursor following the layout
// rules, records it in the grids, draws it and advances. A wrap ends the log line, so
// the interpreter puts a character before it logs it: the log then holds the rows as
// they stand on the page.
void PutChar(const TextRoom& t, std::string_view character);
// Clears the page for the next text.
void NewPage(const TextRoom& t);
// Empties the grids and forgets the page's colour, spacing and character count, with
// no drawing: the start of every new page, and of a switch of text style. The page laid
// out in a translation goes with it.
void clearPageText(TextPage& page, TranslationState& translation);

// The top-left corner of the cell at (column, row) in either text style.
Point textCellPosition(bool fullScreenText, int column, int row);

// The text log. LogChar takes one character or a whole name; "◆", "§" and "√" never
// enter the log. Text that does not fit a log line (69 bytes) is dropped.
void LogChar(TextLog& log, std::string_view bytes);
// Whether LogChar keeps this one character.
bool isLoggedCharacter(std::string_view character);
// A voice line: "@" and the name.
void LogVoice(TextLog& log, std::string_view name);

// A speaker line's name: the page's speaker and, in window style, the grid's name row.
void recordSpeaker(TextPage& page, bool fullScreenText, std::string_view name);

// Adds a voice started on the current page to the page's voice list (the name and a
// blank). A name that no longer fits the 256-byte list is left out whole.
void notePageVoice(PageHistory& history, std::string_view name);

// What the page history keeps of a page besides its grid and voices.
struct CommittedScene {
  // The scene as it was read over: the picture name, "," and the sprites' string.
  std::string_view picture;
  std::int32_t value = 0;     // the script's value kept with the page (S023)
  std::int32_t textMode = 0;  // 0 window, 1 full-screen text (S150)
};
// Stores the page in the page history (the "\" page wait): its grid, the scene's
// picture string (cut to 127 bytes), the two values and the page's voices.
void CommitPage(PageHistory& history, const TextPage& page, const CommittedScene& scene);

}  // namespace torvan
