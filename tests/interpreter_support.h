// Runs small scenarios headless and reads the state dump back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/state_dump.h"
#include "headless_support.h"
#include "json_support.h"

namespace torvan::test {

// settings: ini lines of the "KANOVELLA" section ("Delay=1\n").
inline Run play(Game& g, const Scripts& scripts, const std::string& events,
                const std::string& settings = "") {
  g.addScripts(scripts);
  if (!settings.empty()) g.setSettings("[KANOVELLA]\n" + settings);
  return runGame(g, events);
}

inline Json stateOf(Run& r) {
  return test::parseJson(takeStateDump(*r.engine));
}

// A row of the page without the blanks that pad it to 100 cells.
inline std::string pageRow(const Json& state, int row) {
  std::string s = state["page"]["rows"][row].get<std::string>();
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The script's variable V<i> at the end of a run.
inline std::int32_t val(const Run& r, int i) {
  return r.engine->vars.val[std::size_t(i)];
}

inline Json scenarioOf(const Json& state) {
  return state["scenario"];
}

}  // namespace torvan::test
