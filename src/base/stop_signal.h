// SIGTERM and SIGINT turned into an ordinary event. A session ended by the desktop or
// a terminal must still write what the player owns, and nothing of that may run inside
// a signal handler: the handler only notes the signal and wakes the host through a
// pipe, and the host ends the session from its own loop. Should that loop not get to
// it, a second SIGTERM or SIGINT ends the process at once, as if no handler were set.
#pragma once

namespace torvan {

// Installs the handlers once; later calls do nothing.
void installStopSignals();
// True once SIGTERM or SIGINT arrived.
bool stopRequested();
// Becomes readable when a stop signal arrives (for an event loop to watch); -1 before
// the handlers are installed.
int stopSignalFd();

}  // namespace torvan
