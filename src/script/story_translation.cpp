#include "script/story_translation.h"

#include "core/engine.h"
#include "text/translated_log.h"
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

namespace {

// A save keeps the values a line's "[?...]" tags drew only in the text log: the page's
// lines take theirs from the newest rows that are those lines, the last line first.
void valuesFromLog(Engine& e, std::vector<TranslationState::PageLine>& lines) {
  constexpr int kMostRows = 8;  // a line's rows in the log, as the backlog reads them
  const NameSource names = e.text().names;
  int below = e.log.count + 1;  // rows 0..below-1 are left to search
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    const auto pattern = loggedLineText(line->text, names);
    if (!pattern || pattern->find(kLoggedValue) == std::string::npos) continue;
    for (int i = below - 1; i >= 0 && line->values.empty(); --i) {
      std::string joined;
      for (int n = 1; n <= kMostRows && i + n <= below; ++n) {
        joined += e.log.line(i + n - 1);
        if (auto values = loggedValues(joined, *pattern)) {
          line->values = std::move(*values);
          below = i;
          break;
        }
      }
    }
  }
}

}  // namespace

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
    valuesFromLog(e, t.lines);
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
