// Showing a page in the translation. The original line still goes through the
// interpreter, the grid, the log and the history one character at a time; each character
// it puts reveals as much of the translated line as the original has shown of its own,
// so a line takes as long to appear as in the original, its waits included.
#include "text/translation_state.h"

#include <algorithm>
#include <filesystem>

#include "base/file_io.h"
#include "base/sjis.h"
#include "graphics/present.h"
#include "text/glyph_draw.h"
#include "text/message_window.h"
#include "text/page_text.h"
#include "text/text_room.h"

namespace torvan {

namespace {

// The name plate: where the grid's speaker name stands.
constexpr Point kPlate{48, 428};
// The plate rectangle is repainted and presented after a translated name is drawn on it.
constexpr int kPlateWidth = 200, kPlateHeight = 32;

// The characters the original line puts on the page: control sequences, tags and ruby
// take no place; a name sequence puts the name.
std::size_t originalCharacters(const TextRoom& r, std::string_view line) {
  // Counts the characters of the Shift-JIS line that reach the page. "%" with its digits, bracket
  // tags and ruby are skipped. A double-byte character counts as one.
  std::size_t n = 0;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '%') {
      ++i;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
    } else if (c == '[' || c == '<') {
      const std::size_t close = line.find(c == '[' ? ']' : '>', i);
      i = close == std::string_view::npos ? line.size() : close + 1;
    } else if (line.substr(i, 2) == "\x81\x90" && i + 3 < line.size() &&
               static_cast<unsigned char>(line[i + 2]) == 0x82 &&
               static_cast<unsigned char>(line[i + 3]) >= 0x4F &&
               static_cast<unsigned char>(line[i + 3]) <= 0x58) {
      n += r.names ? countCharacters(r.names(line[i + 3] - 0x4F)) : 0;
      i += 4;
    } else {
      i += isSjisLead(static_cast<unsigned char>(c)) && i + 1 < line.size() ? 2 : 1;
      ++n;
    }
  }
  // At least 1, because revealTranslation divides by this count. A line made only of tags gives 1.
  return std::max<std::size_t>(n, 1);
}

Point areaOrigin(const TextRoom& r) {
  const Rect area = proportionalTextArea(r.style.fullScreen);
  return {area.x, area.y};
}

void presentWindowArea(const TextRoom& r) {
  const Rect area = proportionalTextArea(r.style.fullScreen);
  // Presents the text area plus a margin: 4 pixels to the left, 8 above, and 12 wider and 16
  // taller in total.
  presentArea(r.host, r.surfaces, area.x - 4, area.y - 8, area.w + 12, area.h + 16);
}

// Lays the page out again after a paragraph was added; a page that changed size is
// drawn again from an empty window.
void layOutPage(const TextRoom& r) {
  TranslationState& t = r.translation;
  const Rect area = proportionalTextArea(r.style.fullScreen);
  const int before = t.layout.pixelSize;
  // A text size set by the player overrides the pack's size. fit may shrink pixelSize to make the
  // page fit.
  const int pixels = t.textSize > 0 ? t.textSize : t.pack->manifest.fontSize;
  t.layout = t.font->fit(t.paragraphs, area.w, area.h, pixels, t.lineSpacing);
  // The overflow warning is keyed by the page's first entry, so each page warns only once.
  if (!t.layout.fits && !t.contexts.empty())
    t.warned.warn("overflow " + t.contexts.front(),
                  "translation '" + t.language + "': the page of entry " + t.contexts.front() +
                      " does not fit the message window even at " +
                      std::to_string(t.layout.pixelSize) + " pixels");
  // Characters already drawn at the old size would be wrong, so the page is cleared and redrawn
  // whenever the size changed after something was shown.
  if (before != 0 && before != t.layout.pixelSize && t.shown > 0) {
    drawNewPage(r);
    redrawTranslatedPage(r, true);
  }
}

// The page's lines again in the language now chosen, all of them shown.
void rebuildLines(const TextRoom& r) {
  TranslationState& t = r.translation;
  t.pageTranslated = false;
  t.paragraphs.clear();
  t.contexts.clear();
  t.layout = {};
  t.shown = t.lineStart = t.lineLength = 0;
  if (!t.pack || !t.font || t.lines.empty()) return;
  for (const TranslationState::PageLine& line : t.lines) {
    auto translated = translatedLine(*t.pack, t.warned, line.scenario, line.offset, line.text);
    // If the first line has no translation, the page stays in the original. Later untranslated
    // lines use their original text.
    if (t.paragraphs.empty() && !translated) return;
    t.paragraphs.push_back(parseMarkup(
        translated ? withInsertedValues(*translated, line.values) : sjisToUtf8(line.text), 0,
        r.names));
    t.contexts.push_back(lineContext(sjisToUtf8(line.scenario), line.offset));
  }
  t.pageTranslated = true;
  layOutPage(r);
  // A rebuilt page is shown complete. lineLength 0 with originalLength and originalPut 1 makes any
  // later reveal call reach no further.
  t.shown = t.layout.characters;
  t.lineStart = t.shown;
  t.originalLength = t.originalPut = 1;
}

}  // namespace

// Clears the previous pack and font first. An empty code or "ja" means the original text and
// returns true. Any other code returns true only when both the pack and its font opened.
bool loadLanguage(TranslationState& t, const std::string& gameDir, const std::string& saveDir,
                  std::string_view language) {
  t.pack.reset();
  t.loggedEntries.reset();
  t.font.reset();
  t.language.clear();
  if (!language.empty() && language != "ja") {
    t.pack = loadTranslationPack(gameDir, saveDir, language);
    if (t.pack) {
      t.font = ProportionalFont::open(t.pack->fontPath);
      if (!t.font) {
        warn("translation '" + std::string(language) + "': font " + t.pack->fontPath +
             " cannot be opened; the original text is shown");
        // A pack whose font cannot be opened is dropped, so no half-loaded language remains.
        t.pack.reset();
      } else {
        t.language = std::string(language);
      }
    }
  }
  return !t.language.empty() || language.empty() || language == "ja";
}

void rebuildTranslatedPage(const TextRoom& r) {
  rebuildLines(r);
  if (!r.page.empty) {
    drawNewPage(r);
    RedrawPage(r);
  }
}

// Lists each tl/<code> folder whose manifest parses and whose language equals the folder name.
// Archives and fonts are not checked, so a listed language can still fail in loadLanguage.
std::vector<std::pair<std::string, std::string>> availableLanguages(const std::string& gameDir,
                                                                    const std::string& saveDir) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const std::string& root : {gameDir, saveDir}) {
    if (root.empty()) continue;
    std::error_code ec;
    for (const auto& item : std::filesystem::directory_iterator(root + "/tl", ec)) {
      const std::string code = item.path().filename().string();
      const std::string manifest = item.path().string() + "/" + std::string(kPackManifest);
      auto bytes = readFile(manifest, 1 << 20);
      if (!bytes) continue;
      auto m = parseManifest(*bytes, manifest);
      if (!m || m->language != code) continue;
      // The game folder is scanned first, so for a code found in both roots the game folder's
      // display name is kept.
      if (std::none_of(out.begin(), out.end(), [&](const auto& p) { return p.first == code; }))
        out.emplace_back(code, m->name);
    }
  }
  // The list is sorted by code.
  std::sort(out.begin(), out.end());
  return out;
}

void beginTranslatedLine(const TextRoom& r, const std::string& scenario, std::int32_t offset,
                         std::string_view line) {
  TranslationState& t = r.translation;
  // Every line is recorded, even with no pack, so that rebuildLines can translate the page after a
  // language change.
  t.lines.push_back({scenario, offset, std::string(line), {}});
  t.lineTranslation.clear();
  t.lineValues.clear();
  textOutShownLine(r.out, {});
  if (!t.pack || !t.font) return;
  // The previous line is revealed completely before the new line's characters are counted.
  finishTranslatedLine(r);
  auto translated = translatedLine(*t.pack, t.warned, scenario, offset, line);
  if (t.paragraphs.empty() && !translated) return;  // the page stays in the original
  if (t.paragraphs.empty()) t.pageTranslated = true;
  if (!t.pageTranslated) return;
  t.paragraphs.push_back(
      parseMarkup(translated ? *translated : sjisToUtf8(line), r.page.colour, r.names));
  // Text out, the clipboard and speech hear the language shown.
  if (translated) {
    std::string plain;
    for (const TextRun& run : t.paragraphs.back().runs) plain += run.text;
    std::replace(plain.begin(), plain.end(), '\n', ' ');
    textOutShownLine(r.out, std::move(plain));
  }
  t.contexts.push_back(lineContext(sjisToUtf8(scenario), offset));
  if (translated) t.lineTranslation = *translated;
  layOutPage(r);
  t.lineStart = t.shown;
  // lineLength is the number of characters this line added to the layout. The reveal spreads these
  // characters over originalLength steps of the original's output.
  t.lineLength = t.layout.characters - t.shown;
  t.originalLength = originalCharacters(r, line);
  t.originalPut = 0;
}

bool pageIsTranslated(const TranslationState& t) {
  return t.pageTranslated && !t.originalHeld;
}

void holdOriginalPage(const TextRoom& r, bool held) {
  TranslationState& t = r.translation;
  if (t.originalHeld == held) return;
  t.originalHeld = held;
  if (!t.pageTranslated || r.page.empty) return;
  drawNewPage(r);
  RedrawPage(r);
}

// A value the original prints on the page, such as a number.
void translatedValue(const TextRoom& r, std::string_view value) {
  TranslationState& t = r.translation;
  // Kept in whatever language the page is read, for a change of language.
  if (!t.lines.empty()) t.lines.back().values.emplace_back(value);
  // Only a translated line being shown takes the value live. Otherwise the value waits in `lines`
  // for a rebuild.
  if (!t.pageTranslated || !t.font || t.lineTranslation.empty() || t.paragraphs.empty()) return;
  t.lineValues.emplace_back(value);
  MarkedText& line = t.paragraphs.back();
  // Re-parsing starts from the colour of the line's first run, so a colour set earlier on the page
  // is kept.
  const int colour = line.runs.empty() ? r.page.colour : line.runs.front().colour;
  line = parseMarkup(withInsertedValues(t.lineTranslation, t.lineValues), colour, r.names);
  layOutPage(r);
  t.lineLength = t.layout.characters - t.lineStart;
  // The original puts the value's digits too.
  t.originalLength += countCharacters(value);
  // Letters already out may stand elsewhere now.
  if (t.shown > t.lineStart && !t.originalHeld && !r.page.empty) {
    drawNewPage(r);
    RedrawPage(r);
  }
}

// Called for each character the original puts on the page.
void revealTranslation(const TextRoom& r) {
  TranslationState& t = r.translation;
  if (!t.pageTranslated || !t.font) return;
  // The min keeps the reveal from passing the line's end when the original puts more characters
  // than were counted.
  t.originalPut = std::min(t.originalPut + 1, t.originalLength);
  // Ceiling division. With 30 translated characters, 10 original ones and 4 put, the target is
  // (120+9)/10 = 12 characters into the line. The last original character reaches exactly
  // lineLength.
  const std::size_t target =
      t.lineStart + (t.lineLength * t.originalPut + t.originalLength - 1) / t.originalLength;
  if (target <= t.shown) return;
  if (t.originalHeld) {
    // The original is on screen; the translation shows as far once the key is let go.
    t.shown = target;
    return;
  }
  // Only the characters from `shown` up to the target are drawn, so earlier letters are not drawn
  // again.
  t.font->draw(t.layout, target, r.surfaces.screen, areaOrigin(r), t.shown);
  t.shown = target;
  presentWindowArea(r);
}

void finishTranslatedLine(const TextRoom& r) {
  TranslationState& t = r.translation;
  if (!t.pageTranslated || !t.font || t.shown >= t.layout.characters) return;
  // One step short, so that the increment in revealTranslation reaches originalLength and the
  // whole line is shown.
  t.originalPut = t.originalLength - 1;
  revealTranslation(r);
}

// Pack, font, language and the held state carry over to the next page.
void clearTranslatedPage(TranslationState& t) {
  t.lines.clear();
  t.pageTranslated = false;
  t.paragraphs.clear();
  t.contexts.clear();
  t.layout = {};
  t.shown = t.lineStart = t.lineLength = 0;
}

// Returns false when the caller must draw the original page instead. The translated speaker plate
// is drawn only in the windowed style.
bool redrawTranslatedPage(const TextRoom& r, bool present) {
  TranslationState& t = r.translation;
  if (!pageIsTranslated(t) || !t.font) return false;
  if (!r.style.fullScreen) drawTranslatedSpeaker(r, std::string_view(r.page.speaker.data()));
  // Draws from the first character up to `shown`, onto a window the caller has already cleared.
  t.font->draw(t.layout, t.shown, r.surfaces.screen, areaOrigin(r));
  if (present) presentWindowArea(r);
  return true;
}

// Only the full-screen style takes the wait mark's position from the translation. layout.end is
// relative to the text area, so it is offset by the area's origin.
std::optional<Point> translatedClickWaitPosition(const TextRoom& r) {
  const TranslationState& t = r.translation;
  if (!t.pageTranslated || !t.font || !r.style.fullScreen) return std::nullopt;
  const Point origin = areaOrigin(r);
  return Point{origin.x + t.layout.end.x, origin.y + t.layout.end.y};
}

bool drawTranslatedSpeaker(const TextRoom& r, std::string_view sjisName) {
  TranslationState& t = r.translation;
  if (!t.pack || !t.font || t.originalHeld || sjisName.empty()) return false;
  // Speaker names are looked up among the system texts by their UTF-8 original. A name without a
  // translation leaves the grid's own plate.
  auto name = translatedSystemText(*t.pack, sjisToUtf8(sjisName));
  if (!name) return false;
  // Drawn at the pack's size, not the player's text size, 2 pixels below the plate's top.
  t.font->drawLine(*name, t.pack->manifest.fontSize, r.surfaces.screen, {kPlate.x, kPlate.y + 2},
                   0);
  presentArea(r.host, r.surfaces, kPlate.x, kPlate.y, kPlateWidth, kPlateHeight);
  return true;
}

// The `translated` flag tells the drawing code to use the pack's face instead of the Shift-JIS
// grid glyphs.
ShownText systemText(const TranslationState& t, std::string_view original) {
  if (t.pack && t.font)
    if (auto translated = translatedSystemText(*t.pack, original)) return {*translated, true};
  return {std::string(original), false};
}

namespace {

// The pack's face is set a little smaller than the grid's cell height: a Latin face's
// em holds its ascenders and descenders, a cell leaves room around its glyphs.
int faceSize(int cellHeight) {
  // For example, a cell height of 24 gives 20. Very small heights are kept at no less than 1.
  return std::max(1, cellHeight * 5 / 6);
}

// UTF-8 that cannot be converted to Shift-JIS gives an empty string, so nothing is drawn and the
// measured width is zero.
std::string gridText(const ShownText& text) {
  auto sjis = utf8ToSjis(text.utf8);
  return sjis ? *sjis : std::string();
}

}  // namespace

// Returns the width drawn, so callers can place the next item.
int drawShownText(GlyphRenderer& glyphs, TranslationState& t, Surface& target, int x, int y,
                  const ShownText& text, int pixelHeight, Rgb colour) {
  if (!text.translated || !t.font)
    return drawPlainText(glyphs, target, x, y, gridText(text), pixelHeight, colour);
  t.font->drawPlain(text.utf8, faceSize(pixelHeight), target, {x, y}, colour);
  return t.font->lineWidth(text.utf8, faceSize(pixelHeight));
}

int measureShownText(GlyphRenderer& glyphs, TranslationState& t, const ShownText& text,
                     int pixelHeight) {
  if (!text.translated || !t.font) return measurePlainText(glyphs, gridText(text), pixelHeight);
  return t.font->lineWidth(text.utf8, faceSize(pixelHeight));
}

// An empty result means no usable translation, and the caller keeps the original choice text.
std::string translatedChoice(TranslationState& t, const std::string& scenario, std::int32_t offset,
                             std::string_view originalSjis) {
  if (!t.pack || !t.font) return {};
  auto translated = translatedLine(*t.pack, t.warned, scenario, offset, originalSjis);
  return translated ? *translated : std::string();
}

// Titles are matched by msgid across all line entries, whatever their scenario or offset. The
// first match in key order, scenario name then offset, wins.
ShownText translatedTitle(const TranslationState& t, std::string_view sjisTitle) {
  const std::string original = sjisToUtf8(sjisTitle);
  if (t.pack && t.font)
    for (const auto& [key, entry] : t.pack->lines)
      if (entry.original == original && !entry.fuzzy && !entry.translation.empty())
        return {entry.translation, true};
  return {original, false};
}

}  // namespace torvan
