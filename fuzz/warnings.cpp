// Linked into every fuzz target (it is not a target itself). The engine warns on bad
// input, and a campaign feeds it bad input in nearly every run: a line each would write
// gigabytes, so warnings are dropped. With TORVAN_FUZZ_SEED_CHECK set the target runs its
// well-formed seeds instead, and those must reach the parser and pass it cleanly: the
// first warning is printed and ends the run with exit code 3. A target whose set-up is
// wrong (a buffer never allocated, a picture never loaded) fails there at once, instead
// of fuzzing an early "not found" return for hours.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/log.h"

namespace {

void dropWarning(std::string_view) {}

void failOnWarning(std::string_view line) {
  std::fprintf(stderr, "seed check: a well-formed seed warned: %.*s\n", int(line.size()),
               line.data());
  std::fflush(stderr);
  // Straight out: libFuzzer would take an abort or exit for a crash and save the seed
  // as one.
  _exit(3);
}

[[maybe_unused]] const bool kInstalled = [] {
  torvan::setWarningSink(std::getenv("TORVAN_FUZZ_SEED_CHECK") ? failOnWarning : dropWarning);
  return true;
}();

}  // namespace
