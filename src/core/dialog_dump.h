// The open dialog as the state dump shows it.
#pragma once

#include "core/json_text.h"

namespace torvan {

class Dialog;

// null when no dialog is open; otherwise its kind, caption, shown page and every control
// by name: kind, value, enabled and visible (a list also its columns, its rows as their
// column texts in the order shown, and the selected row).
Json dialogJson(const Dialog* dialog);

}  // namespace torvan
