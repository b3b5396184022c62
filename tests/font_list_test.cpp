// The settings dialog's list of faces for the message text offers only faces that draw
// Japanese: a Latin face that merely carries a Japanese family name stays out.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "test_support.h"
#include "text/font_list.h"

namespace torvan {
namespace {

TEST(FontList, AJapaneseNameOnALatinFaceIsNotEnough) {
  test::TempDir dir;
  // DejaVu Sans renamed "偽ゴシック" (named in Japanese) as fontconfig scans it; IPA Gothic
  // as it is.
  test::writeText(dir.file("fonts.conf"),
                  "<?xml version=\"1.0\"?><fontconfig>"
                  "<dir>/usr/share/fonts/truetype/dejavu</dir>"
                  "<dir>/usr/share/fonts/opentype/ipafont-gothic</dir>"
                  "<cachedir>" +
                      dir.file("cache") +
                      "</cachedir>"
                      "<match target=\"scan\"><test name=\"family\"><string>DejaVu Sans</string>"
                      "</test><edit name=\"family\" mode=\"prepend\"><string>偽ゴシック</string>"
                      "</edit><edit name=\"familylang\" mode=\"prepend\"><string>ja</string>"
                      "</edit></match></fontconfig>");
  const std::string conf = dir.file("fonts.conf");
  // In a process of its own: the test program's fontconfig stays as it was.
  EXPECT_EXIT(
      {
        setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        FcInitReinitialize();
        const auto all = japaneseFontFamilies();
        const bool fake = std::find(all.begin(), all.end(), "偽ゴシック") != all.end();
        const bool real = std::find(all.begin(), all.end(), "IPAゴシック") != all.end();
        std::exit(real && !fake ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace torvan
