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

struct TextRoom;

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

// Reads the pack of `language` ("" or "ja" for the original) into the state, from
// `tl/<language>/` of the game folder or of the save folder. A pack that cannot be used
// leaves the original, with its warning. Returns whether the language is now in use. The
// page on screen is laid out again by rebuildTranslatedPage.
bool loadLanguage(TranslationState& t, const std::string& gameDir, const std::string& saveDir,
                  std::string_view language);

// The languages there are packs for (beside the game or in its data folder), each with
// the name its manifest gives; the original is not among them.
std::vector<std::pair<std::string, std::string>> availableLanguages(const std::string& gameDir,
                                                                    const std::string& saveDir);

// The page's lines again in the language now chosen, all of them shown, and the page drawn
// again when it holds text.
void rebuildTranslatedPage(const TextRoom& r);
// A text line of `scenario` at `offset` starts: laid out in the translation when the page is.
void beginTranslatedLine(const TextRoom& r, const std::string& scenario, std::int32_t offset,
                         std::string_view line);
// True while the page is drawn in the translation: the grid's glyphs are then not drawn.
bool pageIsTranslated(const TranslationState& t);
// One character of the original was put: the translation reveals as far along its line.
void revealTranslation(const TextRoom& r);
// The line is done (a wait): all of it shows.
void finishTranslatedLine(const TextRoom& r);
// The page was cleared.
void clearTranslatedPage(TranslationState& t);
// Draws the translated page again (the scene behind it was repainted); false when the
// page is not translated.
bool redrawTranslatedPage(const TextRoom& r, bool present);
// Draws the speaker's name in the translation on the plate; false when there is none.
bool drawTranslatedSpeaker(const TextRoom& r, std::string_view sjisName);

}  // namespace torvan
