// The "dialog" lines of an events file, applied to the open dialog as the player's
// clicks and keys would be.
#pragma once

#include <string>

#include "platform/headless/event_script.h"

namespace torvan {

class Dialog;

struct DialogDriveResult {
  enum class Kind {
    Done,
    Refused,  // the control exists but the player could not use it now: a warning
    Bad,      // names nothing of the dialog, or a value it cannot take: a bad events file
  };
  Kind kind = Kind::Done;
  std::string message;  // what is wrong, for Refused and Bad
};

DialogDriveResult driveDialog(Dialog& dialog, const EventCommand& line);

}  // namespace torvan
