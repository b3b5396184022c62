// Headless runs through the engine's dialogs: the state dumps the events file asks for
// by name, and the settings file the dialogs write.
#pragma once

#include <map>
#include <string>

#include "base/settings_store.h"
#include "headless_support.h"
#include "json_support.h"

namespace torvan::test {

struct Played {
  Run run;
  std::map<std::string, Json> states;  // "state NAME" lines, by NAME
  Json& operator[](const std::string& name) { return states[name]; }
};

// Runs the game with the events; a line "state NAME" writes its dump to a file of the
// test's folder, read back into states[NAME].
inline Played playDialogs(Game& g, const std::string& events) {
  std::string text;
  std::vector<std::string> names;
  for (std::size_t p = 0; p < events.size();) {
    const std::size_t end = std::min(events.find('\n', p), events.size());
    std::string line = events.substr(p, end - p);
    if (line.rfind("state ", 0) == 0) {
      names.push_back(line.substr(6));
      line = "state " + g.dir.file("state-" + names.back() + ".json");
    }
    text += line + "\n";
    p = end + 1;
  }
  Played out;
  out.run = runGame(g, text);
  for (const std::string& n : names)
    out.states[n] = test::parseJson(readText(g.dir.file("state-" + n + ".json")));
  return out;
}

// A game whose "main" is `story`, played with the events; `settings` are lines of the
// "KANOVELLA" section ("PlayerName=ゆうき\n").
inline Played playStory(Game& g, const std::string& story, const std::string& events) {
  g.addScripts({{"main", story}});
  return playDialogs(g, events);
}
inline Played playStory(Game& g, const std::string& story, const std::string& settings,
                        const std::string& events) {
  g.setSettings("[KANOVELLA]\n" + settings);
  return playStory(g, story, events);
}

inline Json dialogOf(const Json& state) {
  return state["dialog"];
}

inline Json controlOf(const Json& state, const char* name) {
  return dialogOf(state)["controls"][std::string(name)];
}

inline std::int32_t storedInt(const Game& g, const char* name, std::int32_t missing = -99999) {
  return SettingsStore(g.settingsFile(), "KANOVELLA").readInt(name, missing);
}

inline bool stored(const Game& g, const char* name) {
  return SettingsStore(g.settingsFile(), "KANOVELLA").contains(name);
}

}  // namespace torvan::test
