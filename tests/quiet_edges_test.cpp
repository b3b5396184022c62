// What the player says when the machine or the game folder lacks something: one clear
// line on stderr each, never the libraries' noise, and the game goes on where it can.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/archives.h"
#include "json_support.h"
#include "sound/openal_output.h"
#include "test_support.h"

namespace torvan {
namespace {

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

struct CommandRun {
  int status = -1;
  std::string err;
};

// Runs a shell command with stderr captured into a file of dir.
CommandRun runCapturingStderr(const test::TempDir& dir, const std::string& cmd) {
  const std::string errFile = dir.file("stderr.txt");
  CommandRun r;
  r.status = std::system((cmd + " 2>" + errFile).c_str());
  r.err = test::readText(errFile);
  return r;
}

// A game whose one scenario shows a line of Japanese and ends.
void writeSmallGame(const std::string& folder) {
  std::filesystem::create_directories(folder);
  const std::string text =
      "\x82\xa0\x82\xa2\x82\xa4"
      "ABC";  // "あいうABC" in Shift-JIS
  std::string script = text;
  script.push_back('\0');
  script += "\\";
  script.push_back('\0');
  ArchiveSource main{"main", Bytes(script.begin(), script.end())};
  ASSERT_TRUE(writeArchive(folder + "/qz_data.tvn", std::span(&main, 1), ArchiveLayout::Script));
}

// Without a card ALSA writes a dozen lines per probe; the device says one.
TEST(QuietEdges, NoSoundCardSaysOneLine) {
  test::TempDir dir;
  test::writeText(dir.file("asound.conf"), "");  // no cards, no "default" device
  const std::string conf = dir.file("asound.conf");
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: OpenAL reads its env once
  EXPECT_EXIT(
      {
        setenv("ALSOFT_DRIVERS", "alsa", 1);  // no sound server to fall back on
        setenv("ALSA_CONFIG_PATH", conf.c_str(), 1);
        OpenAlDevice device;
        const bool exists = device.outputExists();
        const bool opened = device.open() != nullptr;
        device.open();
        std::fflush(stderr);
        std::_Exit(exists || opened ? 1 : 0);
      },
      testing::ExitedWithCode(0), testing::Truly([](const std::string& err) {
        return lines(err) == std::vector<std::string>{
                                 "torvan: warning: no sound output device found; the game plays "
                                 "without sound"};
      }));
}

// With fonts that lack Japanese, or none at all, one line names the package and the
// story still plays to its end.
TEST(QuietEdges, MissingJapaneseFontSaysOneLineAndPlaysOn) {
  const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  ASSERT_TRUE(std::filesystem::exists(dejavu)) << "fonts-dejavu-core is needed for this test";
  for (bool latinFont : {true, false}) {
    SCOPED_TRACE(latinFont ? "a Latin font only" : "no font at all");
    test::TempDir dir;
    writeSmallGame(dir.file("game"));
    std::filesystem::create_directories(dir.file("fonts"));
    if (latinFont) std::filesystem::copy_file(dejavu, dir.file("fonts/DejaVuSans.ttf"));
    test::writeText(dir.file("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" +
                                                dir.file("fonts") + "</dir><cachedir>" +
                                                dir.file("cache") + "</cachedir></fontconfig>\n");
    const std::string state = dir.file("final.json");
    CommandRun r =
        runCapturingStderr(dir, "FONTCONFIG_FILE=" + dir.file("fonts.conf") + " " + TORVAN_PLAYER +
                                    " --headless --autoplay --game " + dir.file("game") +
                                    " --save-dir " + dir.file("save") + " --settings " +
                                    dir.file("HOLVA.ini") + " --final-state " + state);
    EXPECT_EQ(r.status, 0);
    const auto said = lines(r.err);
    ASSERT_EQ(said.size(), 1u) << r.err;
    EXPECT_THAT(said[0], testing::StartsWith("torvan: warning: no "));
    EXPECT_THAT(said[0], testing::HasSubstr("fonts-ipafont"));
    Json o = test::parseJson(test::readText(state));
    Json sc = o["scenario"];
    EXPECT_EQ(sc["pc"].get<int>(), sc["size"].get<int>()) << "the story stopped";
  }
}

TEST(QuietEdges, FolderWithoutTheScenarioArchiveSaysWhatItExpected) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    const char* says;
  };
  const Case cases[] = {
      {"empty", {}, "the scenario archive qz_data.tvn is missing; the folder is empty"},
      {"upper case", {"QZ_DATA.TVN", "QZ_GRA.TVN"}, "QZ_DATA.TVN differs only in case"},
      {"no scenarios", {"qz_se0.tvn", "qz_gra.tvn"}, "; found only qz_gra.tvn, qz_se0.tvn"},
      {"another program's",
       {"game.exe", "data.pak", "a", "b", "c"},
       "; found 5 other files (a, b, c, data.pak, ...), no qz_*.tvn archive among them"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    for (const char* f : c.files) test::writeText(dir.file(f), "x");
    const std::string line = describeMissingGame(dir.path());
    EXPECT_THAT(line, testing::StartsWith(dir.path() + ": no game here: "));
    EXPECT_THAT(line, testing::HasSubstr(c.says));
  }
  EXPECT_EQ(describeMissingGame("/nonexistent/game"), "/nonexistent/game: no such folder");

  // The player prints it once, beside the game's own message box.
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("game"));
  test::writeText(dir.file("game/setup.exe"), "x");
  CommandRun r = runCapturingStderr(dir, std::string(TORVAN_PLAYER) + " --headless --game " +
                                             dir.file("game") + " --save-dir " + dir.file("save") +
                                             " --settings " + dir.file("HOLVA.ini"));
  EXPECT_EQ(WEXITSTATUS(r.status), 1);  // the game could not start
  EXPECT_EQ(lines(r.err), std::vector<std::string>{"torvan: warning: " + dir.file("game") +
                                                   ": no game here: the scenario archive "
                                                   "qz_data.tvn is missing; found 1 other file "
                                                   "(setup.exe), no qz_*.tvn archive among them"});
}

}  // namespace
}  // namespace torvan
