// The extra screens run headless: state dumps an events file writes into the test's
// folder and reads back by name, and the global flags a player earned before the run.
#pragma once

#include <string>

#include "headless_support.h"
#include "json_support.h"
#include "save/global_data.h"
#include "script/variables.h"

namespace torvan::test {

// The events line that writes a dump named `name`.
inline std::string dump(const Game& g, const char* name) {
  return "state " + g.dir.file(name) + "\n";
}

inline Json dumped(const Game& g, const char* name) {
  return test::parseJson(readText(g.dir.file(name)));
}

// "save0.dat" holding the global flag areas of `v`.
inline void writeGlobalFlags(Game& g, const Variables& v) {
  writeBytes(g.saveDir() + "/save0.dat", globalFlagsImage(v));
}

}  // namespace torvan::test
