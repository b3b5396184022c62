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
#include "text/glyph_font.h"
#include "text/proportional_layout.h"
#include "text/translated_log.h"
#include "text/translation_markup.h"
#include "text/translation_pack.h"

namespace torvan {

struct TextRoom;

struct TranslationState {
  std::string language;  // "" for the original
  std::optional<TranslationPack> pack;
  std::unique_ptr<ProportionalFont> font;
  OnceWarnings warned;
  // The reader's own size (pixels; 0 takes the pack's) and line spacing (percent of the
  // face's line height) for the translated text; an overfull page still steps down.
  int textSize = 0;
  int lineSpacing = 100;
  // The backlog shows each translated line's original below it.
  bool backlogShowsOriginal = true;
  // The pack's lines by their text as the log holds it, made when the backlog first
  // opens in this language (text/translated_log.h).
  std::optional<LoggedEntries> loggedEntries;

  // The text lines of the page on screen as the scenario holds them (whatever the
  // language), so that a change of language can lay the page out again.
  struct PageLine {
    std::string scenario;
    std::int32_t offset = 0;
    std::string text;  // Shift-JIS
    // The values its "[?...]" tags drew, in order: the page laid out again in another
    // language shows them, where the interpreter will not work them out a second time.
    std::vector<std::string> values;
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
  // That line's translation as the pack writes it, and the values its "[?...]" tags took
  // so far: the interpreter works each out only as the original reaches its own tag.
  std::string lineTranslation;
  std::vector<std::string> lineValues;

  // The player holds the key that shows the original page in place of the translation.
  bool originalHeld = false;
};

// A line the engine shows: its UTF-8 text and whether it is the pack's translation (drawn
// in the pack's face) or the original (drawn in the grid's glyphs).
struct ShownText {
  std::string utf8;
  bool translated = false;
};

// One of the engine's own texts (a menu item, a message, a notice, a prompt, a dialog's
// caption, the tool strip) in the language read. The key is the original Japanese text as
// the engine holds it, UTF-8; without a pack or an entry the original comes back.
ShownText systemText(const TranslationState& t, std::string_view original);

// A line where the grid's plain text would go (a notice, a prompt, a choice), its top at
// (x, y): a translation in the pack's face, the original in the grid's glyphs. Returns
// the width drawn; the measure is the width it would take.
int drawShownText(GlyphRenderer& glyphs, TranslationState& t, Surface& target, int x, int y,
                  const ShownText& text, int pixelHeight, Rgb colour);
int measureShownText(GlyphRenderer& glyphs, TranslationState& t, const ShownText& text,
                     int pixelHeight);

// The translation of a choice of `scenario` whose "{" line starts at `offset`, or "".
std::string translatedChoice(TranslationState& t, const std::string& scenario, std::int32_t offset,
                             std::string_view originalSjis);
// A chapter title the story set, or a title card's text (Shift-JIS), in the language read:
// any scenario entry of that text translates it.
ShownText translatedTitle(const TranslationState& t, std::string_view sjisTitle);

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
// The key that shows the original page went down (held) or up: the page on screen is
// drawn again in the grid's glyphs or in the translation. The reveal goes on meanwhile.
void holdOriginalPage(const TextRoom& r, bool held);
// The original's "[?...]" on the line being typed out put `value` on the page: the
// translation's own tag, the next in order, shows it, and the line is laid out again.
void translatedValue(const TextRoom& r, std::string_view value);
// One character of the original was put: the translation reveals as far along its line.
void revealTranslation(const TextRoom& r);
// The line is done (a wait): all of it shows.
void finishTranslatedLine(const TextRoom& r);
// The page was cleared.
void clearTranslatedPage(TranslationState& t);
// Draws the translated page again (the scene behind it was repainted); false when the
// page is not translated.
bool redrawTranslatedPage(const TextRoom& r, bool present);
// Where the click-wait icon goes on a translated page in full-screen text: right after the
// last glyph, as the grid puts it in the cell after the last character. Nothing when the
// page is not translated or the text is in the window (whose icon has its own corner).
std::optional<Point> translatedClickWaitPosition(const TextRoom& r);
// Draws the speaker's name in the translation on the plate; false when there is none.
bool drawTranslatedSpeaker(const TextRoom& r, std::string_view sjisName);

}  // namespace torvan
