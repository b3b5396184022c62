#include "script/story_translation.h"

#include "core/engine.h"
#include "text/translation_state.h"

namespace torvan {

bool SetLanguage(Engine& e, std::string_view language) {
  const bool used = LoadLanguage(e.translation, e.options.gameDir, e.options.saveDir, language);
  RebuildTranslatedPage(e.text());
  return used;
}

std::vector<std::pair<std::string, std::string>> AvailableLanguages(const Engine& e) {
  return AvailableLanguages(e.options.gameDir, e.options.saveDir);
}

void BeginTextLine(Engine& e) {
  const ScriptState& s = e.script;
  BeginTranslatedLine(e.text(), s.currentName(), s.lineStart, std::string_view(s.line.data()));
}

}  // namespace torvan
