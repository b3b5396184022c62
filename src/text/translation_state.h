// The translation being read: the pack of the chosen language and the page on screen
// laid out in it. The text grid, the log, the page history and the saves never see any
// of this: the original still runs through them character by character, and only the
// drawing of a translated page is taken over here.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "text/proportional_layout.h"
#include "text/translation_markup.h"
#include "text/translation_pack.h"

namespace torvan {

class Engine;

struct TranslationState {
  std::string language;  // "" for the original
  std::optional<TranslationPack> pack;
  std::unique_ptr<ProportionalFont> font;
  OnceWarnings warned;

  // The text lines of the page on screen as the scenario holds them (whatever the
  // language), so that a change of language can lay the page out again.
  struct PageLine {
    std::string scenario;
    std::int32_t offset = 0;
    std::string text;  // Shift-JIS
  };
  std::vector<PageLine> lines;

  // The page in the translation: it is translated when its first line is.
  bool pageTranslated = false;
  std::vector<MarkedText> paragraphs;
  std::vector<std::string> contexts;  // the entry of each paragraph, for warnings
  PageLayout layout;
  std::size_t shown = 0;  // characters drawn
  // The line being typed out: the characters before it, its own in the translation and
  // the original's, whose progress the translation's reveal follows.
  std::size_t lineStart = 0;
  std::size_t lineLength = 0;
  std::size_t originalLength = 0;
  std::size_t originalPut = 0;
};

// Reads the pack of `language` ("" or "ja" for the original) and lays the page on
// screen out again in it. A pack that cannot be used leaves the original, with its
// warning. Returns whether the language is now in use.
bool SetLanguage(Engine& e, std::string_view language);

// The languages the game has packs for (beside the game or in its data folder), each
// with the name its manifest gives; the original is not among them.
std::vector<std::pair<std::string, std::string>> AvailableLanguages(const Engine& e);

// A text line starts (the interpreter's line buffer and line start hold it).
void BeginTextLine(Engine& e);
// True while the page is drawn in the translation: the grid's glyphs are then not drawn.
bool PageTranslated(const Engine& e);
// One character of the original was put: the translation reveals as far along its line.
void RevealTranslation(Engine& e);
// The line is done (a wait): all of it shows.
void FinishTranslatedLine(Engine& e);
// The page was cleared.
void ClearTranslatedPage(Engine& e);
// Draws the translated page again (the scene behind it was repainted); false when the
// page is not translated.
bool RedrawTranslatedPage(Engine& e, bool present);
// Draws the speaker's name in the translation on the plate; false when there is none.
bool DrawTranslatedSpeaker(Engine& e, std::string_view sjisName);

}  // namespace torvan
