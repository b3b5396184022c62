// The flags a timed sequence (a transition, a screen effect, a movie, a pan) shares with
// input and the main loop while it runs inside one command: input sees it is busy and
// asks for a cut, a close asks it to stop.
#pragma once

#include <cstdint>

namespace torvan {

struct SequenceState {
  bool quit = false;      // the game is closing: sequences stop at their next step
  bool closed = false;    // a close was allowed; hosts stop their loops
  std::int32_t busy = 0;  // a count only for the panic screen; otherwise 0 or 1
  std::uint8_t cutAllowed = 0;
  std::int32_t cutRequest = 0;

  bool stopping() const { return quit || closed; }
};

// Holds the busy flag for the length of a sequence and gives back the value it had.
class BusyScope {
 public:
  explicit BusyScope(SequenceState& s) : s_(s), saved_(s.busy) { s.busy = 1; }
  ~BusyScope() { s_.busy = saved_; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  SequenceState& s_;
  std::int32_t saved_;
};

}  // namespace torvan
