// The game in a web browser. The page (page/torvan-page.js) has put the reader's game
// under /game, mounted the saves' folder from IndexedDB and said where everything is in
// Module.torvanPage.options before this runs.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/engine.h"
#include "core/json_text.h"
#include "platform/web/web_host.h"
#include "sound/openal_output.h"

// clang-format off
EM_JS(char*, torvan_page_options, (), {
  return allocateUTF8(JSON.stringify(Module.torvanPage.options || {}));
});
// clang-format on

int main() {
  std::unique_ptr<char, decltype(&std::free)> text(torvan_page_options(), &std::free);
  const torvan::Json given = torvan::Json::parse(text ? text.get() : "{}", nullptr, false);
  const torvan::Json o = given.is_object() ? given : torvan::Json::object();

  torvan::EngineOptions options;
  options.gameDir = o.value("gameDir", std::string("/game"));
  options.saveDir = o.value("saveDir", std::string("/persist/saves"));
  options.settingsFile = o.value("settingsFile", std::string("/persist/HOLVA.ini"));
  options.language = o.value("language", std::string());
  if (o.contains("seed") && o["seed"].is_number_unsigned())
    options.seed = o["seed"].get<std::uint32_t>();
  // The page's own window, so the display starts windowed whatever the settings keep.
  options.displayMode = 0;
  if (o.value("sound", true)) options.audio = std::make_shared<torvan::OpenAlDevice>();

  torvan::WebHost host;
  torvan::Engine engine(host, options);
  return host.run(engine);
}
