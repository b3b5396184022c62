#include "script/story_translation.h"

#include "core/engine.h"
#include "text/translation_lines.h"
#include "text/translation_state.h"

namespace torvan {

bool setLanguage(Engine& e, std::string_view language) {
  const bool used = loadLanguage(e.translation, e.options.gameDir, e.options.saveDir, language);
  followGridFace(e);
  rebuildTranslatedPage(e.text());
  e.applyToolStrip();
  return used;
}

void followGridFace(Engine& e) {
  // A name the player typed in Japanese has no glyphs in a Latin pack's face: it is set
  // in the face the grid draws it with.
  if (e.translation.font) e.translation.font->setFallback(e.glyphs.font.file());
}

std::vector<std::pair<std::string, std::string>> availableLanguages(const Engine& e) {
  return availableLanguages(e.options.gameDir, e.options.saveDir);
}

void restoreTranslatedPage(Engine& e) {
  TranslationState& t = e.translation;
  t.lines.clear();
  const ScriptState& s = e.script;
  if (!e.page.empty && s.pc > 0 && s.pc <= s.size && std::size_t(s.size) <= s.scenario.size()) {
    const std::vector<VisibleLine> lines =
        visibleLines(ByteSpan(s.scenario.data(), std::size_t(s.size)));
    const VisibleLine* last = nullptr;
    for (const VisibleLine& line : lines)
      if (line.kind == VisibleKind::Text && line.offset < s.pc) last = &line;
    if (last)
      for (const VisibleLine& line : lines)
        if (line.kind == VisibleKind::Text && line.page == last->page && line.offset < s.pc)
          t.lines.push_back({s.currentName(), line.offset, line.text, {}});
  }
  // Without a pack the grid's page is already the one shown; the lines wait for a change
  // of language.
  if (t.pack) rebuildTranslatedPage(e.text());
}

void beginTextLine(Engine& e) {
  const ScriptState& s = e.script;
  beginTranslatedLine(e.text(), s.currentName(), s.lineStart, std::string_view(s.line.data()));
}

}  // namespace torvan
