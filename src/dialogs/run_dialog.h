// Shows a dialog modally through the host.
#pragma once

namespace torvan {

class Dialog;
class Engine;

// Shows the dialog and returns once it has closed (or the host gave up on it: a headless
// run whose events end while a dialog that Esc cannot close is open). Meanwhile the
// story stands still as for any modal loop: the busy flag is up, so the idle pass does
// not run the interpreter, the timer neither counts waits down nor releases them, and
// input and close requests are refused. State dumps show the dialog while it is open.
void runDialog(Engine& e, Dialog& dialog);

}  // namespace torvan
