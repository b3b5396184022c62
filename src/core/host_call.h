// One call from a host's event loop into the engine, as the desktop and the browser
// host make them.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "base/log.h"

namespace torvan {

// Runs `call`. Memory that ran short is not a broken state: what needed it is left
// undone with a warning, and the game goes on (and still keeps its global data when
// it closes). Any other exception leaves the engine's state unknown: `fail` gets its
// message, and the host ends the game rather than run on with that state.
template <class Call, class Fail>
void callEngine(Call&& call, Fail&& fail) {
  try {
    call();
  } catch (const std::bad_alloc&) {
    warn("out of memory; the operation was left undone");
  } catch (const std::exception& e) {
    fail(std::string(e.what()));
  } catch (...) {
    fail(std::string("unknown error"));
  }
}

}  // namespace torvan
