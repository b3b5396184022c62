/*
 * Checks the proportional text layout against a real TrueType face: where lines break, where the
 * pen ends, how an overfull page shrinks, which characters are reported missing or drawn from a
 * fallback face, and how much of a page is drawn. It also checks what the translation markup
 * parser keeps. The helper layOut parses each paragraph's markup, lays the page out, and rebuilds
 * each line's characters from the glyphs' baselines and 1-based character numbers, so tests can
 * compare lines as text. The fixture opens the face afresh for each test, and setup fails when the
 * file cannot be opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"
#include "text/glyph_font.h"
#include "text/proportional_layout.h"
#include "text/translation_markup.h"

namespace torvan {
namespace {

const char* kLatinFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Decodes well-formed UTF-8; continuation bytes are not checked.
std::u32string codePoints(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length, and its own bits are masked by 0x7F >> n. For example, 港 is
    // E6 B8 AF: n = 3, c = 0xE6 & 0x0F = 6, then (6 << 6) | 0x38 = 0x1B8, then (0x1B8 << 6) | 0x2F
    // = 0x6E2F.
    const int n = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out += c;
    i += std::size_t(n);
  }
  return out;
}

struct LaidOut {
  PageLayout layout;
  std::vector<std::u32string> lines;  // the characters of each line, as placed
};

// Lays the paragraphs out as one page, or lets the font shrink them to fit when fit is set. It
// returns the layout together with each placed line's text.
LaidOut layOut(ProportionalFont& font, const std::vector<std::string>& paragraphs, int width,
               int height, int pixels, bool fit = false) {
  std::vector<MarkedText> marked;
  std::u32string all;
  for (const std::string& p : paragraphs) {
    marked.push_back(parseMarkup(p));
    std::string plain;
    for (const TextRun& r : marked.back().runs) plain += r.text;
    // The paragraphs' plain text, without tags and with no separator between paragraphs, is what
    // glyph character numbers index into.
    all += codePoints(plain);
  }
  LaidOut out;
  out.layout =
      fit ? font.fit(marked, width, height, pixels) : font.layOut(marked, width, height, pixels);
  // A line holds the characters from its first glyph's up to the next line's: a ligature
  // is one glyph for several characters.
  std::vector<std::size_t> starts;
  // Starting at -1 makes the first glyph open a line.
  int baseline = -1;
  for (const PlacedGlyph& g : out.layout.glyphs) {
    // A change of baseline marks a new line. g.character is 1-based, so subtracting one gives the
    // index into all.
    if (g.baseline != baseline) starts.push_back(g.character - 1);
    baseline = g.baseline;
  }
  // This end marker closes the last line.
  starts.push_back(all.size());
  for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
    // A line runs to the next line's first character. Characters without a glyph of their own,
    // such as trailing spaces or ligature parts, stay with the line they follow.
    std::u32string line = all.substr(starts[i], starts[i + 1] - starts[i]);
    // A forced break's newline belongs to the line it ends and is not part of its text. For
    // example, {"one\ntwo", "three"} gives "one", "two", "three".
    if (!line.empty() && line.back() == U'\n') line.pop_back();
    out.lines.push_back(line);
  }
  return out;
}

class ProportionalLayoutTest : public testing::Test {
 protected:
  void SetUp() override {
    font = ProportionalFont::open(kLatinFace);
    ASSERT_TRUE(font) << kLatinFace;
  }
  std::unique_ptr<ProportionalFont> font;
};

// Words must stay whole across lines, and the lines joined back must equal the text.
TEST_F(ProportionalLayoutTest, BreaksOnlyBetweenWordsAndStaysInsideTheArea) {
  const Rect area = proportionalTextArea(false);
  const std::string text =
      "The harbour lay in the evening wind. A lighthouse, a warehouse and one fishing boat "
      "rocked on the water, and somewhere a gull complained about the weather as gulls do.";
  LaidOut l = layOut(*font, {text}, area.w, area.h, 20);
  EXPECT_TRUE(l.layout.fits);
  EXPECT_GE(l.lines.size(), 2u);
  EXPECT_LE(l.layout.widest, area.w);
  std::u32string joined;
  for (std::size_t i = 0; i < l.lines.size(); ++i) {
    const std::u32string& line = l.lines[i];
    ASSERT_FALSE(line.empty());
    if (i + 1 < l.lines.size()) {
      // Every line but the last keeps the space it broke after, at its end.
      EXPECT_EQ(line.back(), U' ') << "line " << i << " ends mid-word";
    }
    EXPECT_NE(line.front(), U' ') << "line " << i;
    joined += line;
  }
  EXPECT_EQ(joined, codePoints(text)) << "every character is placed once, in order";
}

TEST_F(ProportionalLayoutTest, ThePenEndsRightAfterTheLastLetterWhereTheClickWaitIconGoes) {
  const std::vector<std::vector<std::string>> cases = {
      {"A short line."},
      {"The first paragraph.", "And a second one that runs on over the narrow area."},
      {"Trailing spaces hang past the edge.   "},
  };
  for (const auto& paragraphs : cases) {
    LaidOut l = layOut(*font, paragraphs, 200, 1000, 20);
    const PageLayout& p = l.layout;
    ASSERT_GT(p.lines, 0);
    // The pen rests on the last line. For instance, with three lines it is two line heights down.
    EXPECT_EQ(p.end.y, (p.lines - 1) * p.lineHeight) << paragraphs.back();
    // The last line set alone, without the spaces that hang past it, is as wide as the
    // pen's way to the icon.
    std::string last;
    // Narrowing to char is exact here, because these cases are plain ASCII.
    for (char32_t c : l.lines.back()) last += char(c);
    while (!last.empty() && last.back() == ' ') last.pop_back();
    // The pen's x is the width of the last line without its trailing spaces, so the click-wait
    // icon sits right after the last letter.
    EXPECT_EQ(p.end.x, font->lineWidth(last, 20)) << paragraphs.back();
  }
}

TEST_F(ProportionalLayoutTest, ForcedBreaksParagraphsAndNonBreakingSpaces) {
  LaidOut l = layOut(*font, {"one\ntwo", "three"}, 600, 400, 20);
  ASSERT_EQ(l.lines.size(), 3u);
  EXPECT_EQ(l.lines[0], U"one");
  EXPECT_EQ(l.lines[1], U"two");
  EXPECT_EQ(l.lines[2], U"three");
  // Too narrow for the three words: the non-breaking space keeps the last two together.
  LaidOut sp = layOut(*font, {"Hello Mr. Tanaka"}, 130, 400, 20);
  LaidOut nb = layOut(*font, {"Hello Mr.\u00A0Tanaka"}, 130, 400, 20);
  ASSERT_EQ(sp.lines.size(), 2u);
  ASSERT_EQ(nb.lines.size(), 2u);
  EXPECT_EQ(sp.lines[1], U"Tanaka");
  EXPECT_EQ(nb.lines[1], U"Mr.\u00A0Tanaka");
}

TEST_F(ProportionalLayoutTest, AnOverfullPageGoesOneSizeSmallerThenOverflows) {
  const Rect area = proportionalTextArea(false);
  std::string text;
  auto linesAt = [&](int pixels) { return layOut(*font, {text}, area.w, area.h, pixels); };
  // Grow the text until it overflows at 20 pixels but fits at the next size down.
  while (linesAt(20).layout.fits) text += "word after word ";
  ASSERT_TRUE(linesAt(oneSizeSmaller(20)).layout.fits);
  LaidOut smaller = layOut(*font, {text}, area.w, area.h, 20, true);
  EXPECT_TRUE(smaller.layout.fits);
  EXPECT_EQ(smaller.layout.pixelSize, oneSizeSmaller(20));
  for (int i = 0; i < 20; ++i) text += "word after word ";
  // Twenty more repetitions are too much even after shrinking, and fit reports the overflow.
  LaidOut over = layOut(*font, {text}, area.w, area.h, 20, true);
  EXPECT_FALSE(over.layout.fits);
  EXPECT_LT(oneSizeSmaller(20), 20);
  // The smaller size never goes below 1.
  EXPECT_EQ(oneSizeSmaller(1), 1);
}

TEST_F(ProportionalLayoutTest, ReportsCharactersTheFaceLacks) {
  LaidOut l = layOut(*font, {"Port 港 and 港 again"}, 600, 400, 20);
  // 港 appears twice in the text but is reported once.
  EXPECT_EQ(l.layout.missing, U"港");
  EXPECT_TRUE(layOut(*font, {"Café"}, 600, 400, 20).layout.missing.empty());
}

// A Latin face lacks the Japanese of a name the player typed: those characters come from
// the fallback face, on the line's baseline and in its flow; only what neither face has
// is missing.
TEST_F(ProportionalLayoutTest, CharactersTheFaceLacksComeFromTheFallbackFace) {
  const std::string japanese = resolveFontFile("ＭＳ 明朝");
  ASSERT_TRUE(font->setFallback(japanese)) << japanese;
  const std::string text = "Then 蒼真 said: \"Hello, 港.\" ꀀ";
  LaidOut l = layOut(*font, {text}, 600, 400, 20);
  const std::u32string chars = codePoints(text);
  EXPECT_EQ(l.layout.missing, U"ꀀ") << "neither face has it";
  // One glyph per character, so no ligature occurs in this text.
  ASSERT_EQ(l.layout.glyphs.size(), chars.size());
  int x = -1;
  for (const PlacedGlyph& g : l.layout.glyphs) {
    const char32_t c = chars[g.character - 1];
    const bool kanji = c == U'蒼' || c == U'真' || c == U'港';
    EXPECT_EQ(g.fallback, kanji) << std::uint32_t(c);
    if (c != U'ꀀ') {
      // Glyph index 0 is a face's missing-glyph box. Every character except the one neither face
      // has must map to a real glyph.
      EXPECT_NE(g.index, 0u) << std::uint32_t(c);
    }
    EXPECT_EQ(g.baseline, l.layout.glyphs[0].baseline);
    EXPECT_GT(g.x, x) << "in the line's flow";
    x = g.x;
  }
  // A full-width character takes about the size in width, not a box's.
  const auto at = [&](char32_t c) {
    return std::find_if(l.layout.glyphs.begin(), l.layout.glyphs.end(),
                        [&](const PlacedGlyph& g) { return chars[g.character - 1] == c; });
  };
  // Neighbouring kanji at 20 pixels advance about 20 pixels, within one.
  EXPECT_NEAR(at(U'真')->x - at(U'蒼')->x, 20, 1);

  // The fallback changes no break: a long page still breaks between words (or between
  // the kanji, as Unicode allows).
  const Rect area = proportionalTextArea(false);
  std::string page;
  for (int i = 0; i < 12; ++i) page += "Sōma 蒼真 walked down to the harbour. ";
  // Four times the area's height leaves room for every line, so only the breaks are tested.
  LaidOut broken = layOut(*font, {page}, area.w, area.h * 4, 20);
  EXPECT_GE(broken.lines.size(), 3u);
  for (const std::u32string& line : broken.lines)
    EXPECT_TRUE(line.back() == U' ' || line.back() == U'蒼' || line.back() == U'真');

  // Drawn, the name shows.
  Surface drawn = test::solid(640, 120, 0, 0, 0);
  LaidOut name = layOut(*font, {"蒼真"}, 600, 100, 24);
  font->draw(name.layout, name.layout.characters, drawn, {10, 10});
  EXPECT_NE(drawn.pixels, test::solid(640, 120, 0, 0, 0).pixels);

  // An empty path sets no fallback and clears the old one. Missing then lists all four characters
  // in order of first appearance.
  EXPECT_FALSE(font->setFallback("")) << "and without one, the kanji are missing again";
  EXPECT_EQ(layOut(*font, {text}, 600, 400, 20).layout.missing, U"蒼真港ꀀ");
}

TEST_F(ProportionalLayoutTest, DrawsOnlyTheRevealedCharactersInTheirColour) {
  std::vector<MarkedText> page{parseMarkup("[col 2]Red[col 0] text")};
  PageLayout layout = font->layOut(page, 600, 100, 24);
  // The tags take no characters, so "Red text" gives 8.
  ASSERT_EQ(layout.characters, 8u);
  Surface none = test::solid(640, 120, 0, 0, 0);
  // With nothing revealed, drawing leaves the surface untouched.
  font->draw(layout, 0, none, {10, 10});
  EXPECT_EQ(none.pixels, test::solid(640, 120, 0, 0, 0).pixels);

  auto redPixels = [](const Surface& s) {
    int n = 0;
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) {
        const std::uint8_t* p = s.row(y) + x * 3;
        // Pixels are blue, green, red bytes, so p[2] is the red byte.
        n += p[2] > 200 && p[1] < 50 && p[0] < 50;
      }
    return n;
  };
  Surface some = test::solid(640, 120, 0, 0, 0);
  // Three revealed characters are "Red" alone.
  font->draw(layout, 3, some, {10, 10});
  Surface all = test::solid(640, 120, 0, 0, 0);
  font->draw(layout, layout.characters, all, {10, 10});
  EXPECT_GT(redPixels(some), 0);
  EXPECT_EQ(redPixels(some), redPixels(all)) << "only the first word is red";
  EXPECT_NE(some.pixels, all.pixels);
}

TEST(TranslationMarkup, KnowsItsOwnAndTheOriginalsTags) {
  // Tag positions count bytes of the plain text. "A slanted word" is 14 bytes, so [wait 30] is at
  // 14. ", " moves to 16 for %20, "then " to 21 for [col 4], and "blue" plus the space after
  // [bogus] to 26 for [$1].
  MarkedText m = parseMarkup("A [i]slanted[/i] word[wait 30], %20then [col 4]blue<る>[bogus] [$1]");
  std::string plain;
  for (const TextRun& r : m.runs) plain += r.text;
  EXPECT_EQ(plain, "A slanted word, then blue ");
  ASSERT_GE(m.runs.size(), 3u);
  EXPECT_FALSE(m.runs[0].italic);
  EXPECT_TRUE(m.runs[1].italic);
  EXPECT_EQ(m.runs.back().colour, 4);
  ASSERT_EQ(m.unknown, std::vector<std::string>{"[bogus]"});
  std::vector<std::pair<std::size_t, std::string>> tags;
  for (const MarkupTag& t : m.tags) tags.emplace_back(t.at, t.tag);
  const std::vector<std::pair<std::size_t, std::string>> expected{
      {14, "[wait 30]"}, {16, "%20"}, {21, "[col 4]"}, {26, "[$1]"}};
  EXPECT_EQ(tags, expected);

  // A full-width ＄ with a full-width digit is replaced by the callback's text for that number.
  MarkedText named = parseMarkup("Hi, ＄０!", 0, [](int n) { return n == 0 ? "Aki" : "?"; });
  ASSERT_EQ(named.runs.size(), 1u);
  EXPECT_EQ(named.runs[0].text, "Hi, Aki!");
}

}  // namespace
}  // namespace torvan
