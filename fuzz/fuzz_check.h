// A promise a reader makes about what it returns (sizes, untouched targets, round trips)
// that does not hold is a fault like any crash: aborting lets the fuzzer keep the input.
#pragma once

#include <cstdlib>

inline void check(bool ok) {
  if (!ok) std::abort();
}
