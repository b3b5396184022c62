/*
 * Shows a dialog modally: it becomes the open dialog with the busy flag raised, and both are
 * restored afterwards.
 */
#include "dialogs/run_dialog.h"

#include <algorithm>

#include "core/engine.h"
#include "dialogs/dialog.h"

namespace torvan {

void runDialog(Engine& e, Dialog& dialog) {
  struct Restore {
    Engine& e;
    Dialog* outer;
    std::int32_t busy;
    ~Restore() {
      e.dialogs.open = outer;
      e.run.busy = busy;
    }
  } restore{e, e.dialogs.open, e.run.busy};
  // Keeps a busy value the caller already raised above 1.
  e.run.busy = std::max<std::int32_t>(e.run.busy, 1);
  e.dialogs.open = &dialog;
  e.host.showDialog(dialog);
}

}  // namespace torvan
