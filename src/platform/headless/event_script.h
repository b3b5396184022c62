// The events file that drives a headless run: one command a line, '#' starts a comment.
//
//   wait MS                      advance virtual time by MS while the engine runs
//   until-idle [MS]              run until the story waits for the player or stands
//                                still (not while the engine is busy with a save, a
//                                load or an effect), or MS pass (default 60000)
//   click X Y [left|right]       press and release at scene coordinates
//   press X Y [left|right]
//   release X Y [left|right]
//   move X Y
//   wheel up|down
//   key NAME [down|up]           ctrl shift tab enter space backspace esc up down left
//                                right f2 f12 pageup pagedown, or a single letter; no
//                                direction: both
//   answer ok|cancel             the answer to the next message box
//   menu ITEM                    choose the popup-menu or tool-strip item of that caption
//                                (a popup takes only the line right after the one that
//                                opened it)
//   choose N                     take item N (from 1) of the next choice the story offers
//                                (queued; autoplay takes the first when none is queued)
//   screenshot FILE              the 800 x 600 screen as PNG
//   state FILE                   a state dump
//   quit                         the window's close request
//   dialog VERB ...              acts on the open dialog (see DialogVerb); a caption
//                                with blanks may be written in double quotes
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/host.h"
#include "base/input.h"
#include "base/result.h"

namespace torvan {

struct EventCommand {
  enum class Kind {
    Wait,
    UntilIdle,
    Click,
    Press,
    Release,
    Move,
    Wheel,
    Key,
    Answer,
    Menu,
    Screenshot,
    State,
    Quit,
    Choose,
    Dialog
  };
  enum class KeyAction { Both, Down, Up };
  // The dialog lines:
  //   dialog press CAPTION          a push button
  //   dialog check CAPTION on|off   a check box
  //   dialog choose GROUP ITEM      a radio group's item, both by caption
  //   dialog set NAME VALUE         a slider, spin box, drop-down or edit box
  //   dialog page CAPTION           shows a tab page
  //   dialog row N                  selects list row N as shown (0 = top)
  //   dialog open-row N             double-clicks it
  //   dialog sort CAPTION           clicks a list column header
  //   dialog key esc|enter|up|down  a key on the dialog
  enum class DialogVerb { Press, Check, Choose, Set, Page, Row, OpenRow, Sort, Key };

  Kind kind = Kind::Wait;
  std::int64_t ms = 0;
  Point at;
  MouseButton button = MouseButton::Left;
  int wheel = 0;  // +1 up, -1 down
  KeyCode key;
  KeyAction keyAction = KeyAction::Both;
  MessageAnswer answer = MessageAnswer::Ok;
  int choice = 0;    // 1-based item of "choose"
  std::string text;  // menu caption (UTF-8) or file name
  DialogVerb dialogVerb = DialogVerb::Press;
  // The words after the verb (UTF-8, quotes taken off), for "choose" and "set" as
  // written, since a caption may hold blanks; for the others one caption and, for
  // "check", on or off after it.
  std::vector<std::string> dialogArgs;
  int line = 0;  // where it stands in the file
};

// The words the parser knows, in the order of its tables: the first word of a line with
// the command it makes, the word after "dialog", and the key names "key" takes besides
// single letters. The format's documentation is checked against these.
struct EventVerb {
  std::string_view word;
  EventCommand::Kind kind;
};
struct DialogVerbWord {
  std::string_view word;
  EventCommand::DialogVerb verb;
};
struct EventKey {
  std::string_view name;
  Key key;
};
std::span<const EventVerb> eventVerbs();
std::span<const DialogVerbWord> dialogVerbs();
std::span<const EventKey> eventKeys();

// Parses a whole events file. An unknown or malformed line is an error naming the file
// and the line.
Result<std::vector<EventCommand>> parseEventScript(std::string_view text, const std::string& file);
Result<std::vector<EventCommand>> readEventScript(const std::string& path);

}  // namespace torvan
