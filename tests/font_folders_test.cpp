// Fonts found by walking font folders (the build without Fontconfig) must be the very files
// Fontconfig gives the native build, or the two draw different text.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"
#include "text/font_folders.h"
#include "text/font_match.h"

namespace torvan {
namespace {

std::string canonical(const std::string& path) {
  std::error_code ec;
  return path.empty() ? path : std::filesystem::canonical(path, ec).string();
}

TEST(FontFolders, TheSystemFoldersGiveFontconfigsFiles) {
  const auto fonts = fontsInFolders({"/usr/share/fonts"});
  // The faces the message text and the tests ask for; "DejaVu Sans" has a dozen styles
  // of which only the regular one may come back.
  for (const char* family :
       {"IPAMincho", "IPAGothic", "IPAPGothic", "DejaVu Sans", "DejaVu Serif"}) {
    SCOPED_TRACE(family);
    const std::string byFolders = fontFileAmong(fonts, family, "ja", true);
    ASSERT_FALSE(byFolders.empty());
    EXPECT_EQ(canonical(byFolders), canonical(fontFileFor(family, nullptr, "ja", true)));
  }
  EXPECT_EQ(fontFileAmong(fonts, "No Such Face", "ja", true), "");
}

TEST(FontFolders, NamesCoverageAndFallbackInAFolder) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("a/latin"));
  std::filesystem::create_directories(dir.file("b"));
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             dir.file("a/latin/sans.ttf"));
  std::filesystem::copy_file("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                             dir.file("b/gothic.TTF"));
  test::writeText(dir.file("a/broken.ttf"), "not a font");
  test::writeText(dir.file("a/readme.txt"), "");

  const auto fonts = fontsInFolders({dir.file("a"), dir.file("b")});
  ASSERT_EQ(fonts.size(), 2u);  // the broken file and the text file are no fonts
  EXPECT_EQ(fonts[0].file, dir.file("a/latin/sans.ttf"));
  EXPECT_FALSE(fonts[0].coversJapanese);
  EXPECT_TRUE(fonts[1].coversJapanese);
  EXPECT_EQ(fonts[1].japaneseFamily, "IPAゴシック");

  struct Case {
    const char* family;
    const char* language;
    bool requireFamily;
    std::string file;
  };
  const Case cases[] = {
      {"dejavu sans", "ja", true, dir.file("a/latin/sans.ttf")},  // case does not matter
      {"IPAゴシック", "ja", true, dir.file("b/gothic.TTF")},      // by its Japanese name
      {"MS Mincho", "ja", true, ""},                         // no stand-in when one is required
      {"MS Mincho", "ja", false, dir.file("b/gothic.TTF")},  // else the first Japanese face
      {"", nullptr, false, dir.file("a/latin/sans.ttf")},    // or the first of all
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    EXPECT_EQ(fontFileAmong(fonts, c.family, c.language, c.requireFamily), c.file);
  }
}

}  // namespace
}  // namespace torvan
