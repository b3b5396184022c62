#include "base/stop_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace torvan {

namespace {

volatile std::sig_atomic_t gStopped = 0;
int gPipe[2] = {-1, -1};

extern "C" void onStopSignal(int signal) {
  // A second signal means the close path did not get to run (a read that hangs on a
  // dead network folder, a stuck sound device): the run ends at once, the way the
  // signal would have ended it without a handler, so the one asking is not ignored.
  if (gStopped) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  gStopped = 1;
  if (gPipe[1] >= 0) {
    const char byte = 1;
    // Nothing to do when the pipe is full: the host has been woken already.
    [[maybe_unused]] ssize_t n = ::write(gPipe[1], &byte, 1);
  }
}

}  // namespace

void installStopSignals() {
  if (gPipe[0] >= 0) return;
  if (::pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) gPipe[0] = gPipe[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = onStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}

bool stopRequested() {
  return gStopped != 0;
}

int stopSignalFd() {
  return gPipe[0];
}

}  // namespace torvan
