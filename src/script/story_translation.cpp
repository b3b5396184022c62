#include "script/story_translation.h"

#include "core/engine.h"
#include "text/translation_state.h"

namespace torvan {

bool setLanguage(Engine& e, std::string_view language) {
  const bool used = loadLanguage(e.translation, e.options.gameDir, e.options.saveDir, language);
  rebuildTranslatedPage(e.text());
  return used;
}

std::vector<std::pair<std::string, std::string>> availableLanguages(const Engine& e) {
  return availableLanguages(e.options.gameDir, e.options.saveDir);
}

void beginTextLine(Engine& e) {
  const ScriptState& s = e.script;
  beginTranslatedLine(e.text(), s.currentName(), s.lineStart, std::string_view(s.line.data()));
}

}  // namespace torvan
