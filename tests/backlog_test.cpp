// The backlog viewer, the scene rewind and the panic screen, played headless through the
// inputs that open them.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "archive/png_io.h"
#include "interpreter_support.h"

namespace torvan {
namespace {

using test::Game;
using test::play;
using test::solid;
using test::stateOf;

// A picture with its mask in the right half: the left half one colour, fully opaque.
Surface sideMasked(int w, int h, std::uint8_t b, std::uint8_t g, std::uint8_t r) {
  Surface s = solid(2 * w, h, 255, 255, 255);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = s.row(y) + x * 3;
      p[0] = b;
      p[1] = g;
      p[2] = r;
    }
  return s;
}

// The viewer's pictures: a grey bar with white pressed arrows and full alpha, a red
// thumb, a green voice marker and a blue hovered one; voices and the opening cue; music 3.
void addGameData(Game& g) {
  std::vector<ArchiveSource> pictures;
  auto add = [&](const char* name, const Surface& s) {
    pictures.push_back({name, *encodePicture(s, {})});
  };
  Surface bar = solid(128, 570, 255, 255, 255);
  for (int y = 0; y < 570; ++y)
    for (int x = 0; x < 32; ++x) std::fill_n(bar.row(y) + x * 3, 3, std::uint8_t(128));
  add("sys_bl_bar", bar);
  add("sys_bl_cur", sideMasked(24, 20, 0, 0, 255));
  add("sys_blVR", sideMasked(40, 19, 0, 255, 0));
  add("sys_blVR2", sideMasked(40, 19, 255, 0, 0));
  ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_gra.tvn", pictures, ArchiveLayout::General));
  auto sounds = [&](const std::string& file, const std::vector<std::string>& names) {
    std::vector<ArchiveSource> entries;
    for (const auto& n : names) entries.push_back({n, Bytes{'x'}});
    ASSERT_TRUE(writeArchive(g.gameDir() + "/" + file, entries, ArchiveLayout::General).ok());
  };
  sounds("qz_ogg1.tvn", {"V01", "V02", "V03"});
  sounds("qz_se0.tvn", {"SSE09"});
  sounds("qz_bgm.tvn", {"M03"});
}

// `lines` log lines "t000", "t001", ... (the first a speaker's name, the others text lines
// in the window) with the voice command "voice V01" in place of line `voiceAt` (-1: none),
// then a page wait. The log then holds lines + 1 lines, the last one the page wait's empty
// line.
std::string logScript(int lines, int voiceAt = -1) {
  std::string s = "!S028=1\n>t000\n";
  for (int i = 1; i < lines; ++i) {
    if (i == voiceAt) {
      s += "*voice V01\n";
      continue;
    }
    char line[8];
    std::snprintf(line, sizeof line, "t%03d", i);
    s += std::string(line) + "\n";
  }
  return s + "\\\n=\n";
}

test::Run playGame(const std::string& script, const std::string& events,
                   const std::string& settings = "WHEEL_MODE=1\n") {
  Game g;
  addGameData(g);
  return play(g, {{"main", script}}, "until-idle\n" + events, "Delay=1\n" + settings);
}

std::array<int, 3> pixelAt(const test::Run& r, int x, int y) {
  const std::uint8_t* p = r.host->frame().row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

bool isRed(std::array<int, 3> bgr) {
  return bgr[2] > 200 && bgr[1] < 60 && bgr[0] < 60;
}

std::vector<std::string> soundNames(const Json& state) {
  std::vector<std::string> out;
  for (const auto& v : state["sounds"]) out.push_back(v["name"].get<std::string>());
  return out;
}

Json backlogOf(const Json& state) {
  return state["backlog"];
}

TEST(Backlog, KeepsTheNewest200LinesAndOpensOnTheLast29) {
  auto r = playGame(logScript(229), "wheel up\n");
  Json s = stateOf(r);
  Json log = s["log"];
  EXPECT_EQ(log["count"].get<int>(), 200);
  EXPECT_EQ(log["lines"][0].get<std::string>(), "t030");
  EXPECT_EQ(s["gameMode"].get<int>(), kBacklog);
  EXPECT_EQ(backlogOf(s)["first"].get<int>(), 171);
  // The cue of the opening, and white text in the list.
  EXPECT_EQ(soundNames(s), std::vector<std::string>{"SSE09"});
  int white = 0;
  for (int y = 10; y < 560; ++y)
    for (int x = 150; x < 406; ++x) {
      const auto p = pixelAt(r, x, y);
      white += p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
  EXPECT_GT(white, 29 * 20);
  // Nothing of the story runs meanwhile, and the tool strip is off.
  EXPECT_EQ(s["waitMode"].get<int>(), 1);
  EXPECT_FALSE(r.host->toolStrip().quit);
}

TEST(Backlog, ArrowsBarAndWheelScrollTheListAndMoveTheThumb) {
  struct Case {
    const char* name;
    const char* events;
    int offset;
    int first;
    int thumbY;  // -1: no thumb
  };
  // 100 lines: offset 0 shows lines 71..99; the offset runs up to 71.
  const Case cases[] = {
      {"opened", "", 0, 71, 530},
      {"up arrow", "click 700 15\n", 2, 69, 530 - 2 * 500 / 71},
      {"up then down arrow", "click 700 15\nclick 700 15\nclick 700 565\n", 2, 69, 516},
      {"down arrow at the bottom", "click 700 565\n", 0, 71, 530},
      {"bar at the top", "click 700 35\n", 71, 0, 30},
      {"bar dragged", "press 700 300\nmove 700 40\nrelease 700 40\nmove 700 400\n", 71, 0, 30},
      {"wheel up", "wheel up\nwheel up\n", 8, 63, 530 - 8 * 500 / 71},
      {"wheel past the top", "click 700 35\nwheel up\n", 71, 0, 30},
      {"wheel down", "click 700 35\nwheel down\n", 67, 4, 530 - 67 * 500 / 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = playGame(logScript(99), std::string("wheel up\n") + c.events);
    Json b = backlogOf(stateOf(r));
    EXPECT_EQ(b["offset"].get<int>(), c.offset);
    EXPECT_EQ(b["first"].get<int>(), c.first);
    EXPECT_TRUE(isRed(pixelAt(r, 700, c.thumbY + 10)));
    // Only one thumb: not where it stood at the other end.
    EXPECT_FALSE(isRed(pixelAt(r, 700, (c.thumbY == 530 ? 30 : 530) + 10)));
  }

  // The pointer over an arrow shows it pressed; moving away takes that back.
  for (const bool away : {false, true}) {
    auto h = playGame(logScript(99), std::string("wheel up\nmove 700 15\nmove 700 570\n") +
                                         (away ? "move 400 300\n" : ""));
    EXPECT_EQ(backlogOf(stateOf(h))["highlight"].get<int>(), away ? 0 : 2);
    EXPECT_EQ(pixelAt(h, 700, 570)[0], away ? 127 : 255);
    EXPECT_EQ(pixelAt(h, 700, 15)[0], 127);  // the up arrow was let go
  }

  // With fewer than 30 lines there is no thumb and nothing to scroll.
  auto r = playGame(logScript(10), "wheel up\nclick 700 15\nwheel up\n");
  Json b = backlogOf(stateOf(r));
  EXPECT_EQ(b["offset"].get<int>(), 0);
  EXPECT_EQ(b["first"].get<int>(), 0);
  for (int y = 30; y <= 550; y += 4) EXPECT_FALSE(isRed(pixelAt(r, 700, y))) << y;
}

TEST(Backlog, VoiceMarkersReplayTheirVoiceExceptInTheTopRow) {
  // Line 71 is "@V01": the top row at offset 0.
  auto r = playGame(logScript(99, 71),
                    "wheel up\nstate /dev/null\nclick 160 15\nstate /dev/null\n"
                    // One line of scrolling: the bar at y 530 gives offset 71 * 10 / 500.
                    "press 700 530\nrelease 700 530\nmove 600 300\n");
  Json s = stateOf(r);
  Json b = backlogOf(s);
  EXPECT_EQ(b["offset"].get<int>(), 1);
  EXPECT_EQ(b["rowVoices"][1].get<std::string>(), "V01");
  EXPECT_EQ(b["rowVoices"][0].get<std::string>(), "");
  EXPECT_TRUE(soundNames(s).empty());  // the click on the top row played nothing
  // The marker in row 1, green; none stood in row 0 before.
  const auto marker = pixelAt(r, 160, 29 + 9);
  EXPECT_GT(marker[1], 200);
  EXPECT_LT(marker[2], 60);

  // Hovered, the marker turns blue; clicked, the voice plays.
  auto r2 = playGame(logScript(99, 71),
                     "wheel up\npress 700 530\nrelease 700 530\nmove 160 35\n"
                     "state /dev/null\nclick 160 35\n");
  Json s2 = stateOf(r2);
  EXPECT_EQ(backlogOf(s2)["hoveredRow"].get<int>(), 1);
  EXPECT_EQ(soundNames(s2), std::vector<std::string>{"V01"});
  const auto hovered = pixelAt(r2, 160, 29 + 9);
  EXPECT_GT(hovered[0], 200);
  EXPECT_LT(hovered[1], 60);
}

TEST(Backlog, EveryRouteInAndOut) {
  struct Case {
    const char* name;
    const char* settings;
    const char* events;
    int gameMode;
    bool open;
  };
  const Case cases[] = {
      {"wheel up, backlog mode", "WHEEL_MODE=1\n", "wheel up\n", kBacklog, true},
      {"wheel down does nothing", "WHEEL_MODE=1\n", "wheel down\n", kStory, false},
      {"backspace", "", "key backspace\n", kBacklog, true},
      {"backspace twice", "", "key backspace\nkey backspace\n", kStory, false},
      {"right click closes", "", "key backspace\nclick 300 300 right\n", kStory, false},
      {"other keys do nothing", "", "key backspace\nkey w\nkey left\nkey space\n", kBacklog, true},
      {"popup item", "", "click 300 300 right\nmenu バックログ\n", kBacklog, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = playGame(logScript(3), c.events, c.settings);
    Json s = stateOf(r);
    EXPECT_EQ(s["gameMode"].get<int>(), c.gameMode);
    EXPECT_EQ(backlogOf(s)["open"].get<bool>(), c.open);
    EXPECT_EQ(s["sys"][26].get<int>(), 0);  // Space did not reach the story
    EXPECT_EQ(r.host->toolStrip().quit, !c.open);
    EXPECT_EQ(s["waitMode"].get<int>(), 1);  // the page wait holds
  }

  // The quick buttons' backlog state is lit while it opens from the wheel or the key.
  auto lit = playGame(logScript(3), "key backspace\n");
  EXPECT_EQ(lit.engine->vars.sys[65], 1);

  // Closing puts the story's screen back exactly.
  auto before = playGame(logScript(3), "");
  auto after = playGame(logScript(3), "key backspace\nwheel up\nclick 300 300 right\n");
  EXPECT_EQ(after.engine->surfaces.screen.pixels, before.engine->surfaces.screen.pixels);

  // Without S028 it does not open; neither during a choice.
  auto locked = playGame("!S028=0\n>A\nabc\n\\\n", "key backspace\nwheel up\n");
  EXPECT_EQ(locked.engine->run.gameMode, kStory);
  auto choosing = playGame("!S028=1\n*select\n{一\n{二\n}\n", "wheel up\n");
  EXPECT_NE(choosing.engine->run.choiceState, 0);
  EXPECT_EQ(choosing.engine->run.gameMode, kStory);
}

// `pages` pages "p0", "p1", ... each ended by a page wait, and the events to read them all.
std::string pagesScript(int pages, const std::string& before = "") {
  std::string s = "!S028=1\n" + before;
  for (int i = 0; i < pages; ++i) s += "p" + std::to_string(i) + "\n\\\n";
  return s + "=\n";
}

std::string readAll(int pages) {
  std::string e;
  for (int i = 1; i < pages; ++i) e += "click 300 300\nuntil-idle\n";
  return e;
}

int yellowPixels(const test::Run& r) {
  int n = 0;
  const Surface& f = r.host->frame();
  for (int y = 430; y < 560; ++y)
    for (int x = 48; x < 400; ++x) {
      const std::uint8_t* p = f.row(y) + x * 3;
      if (p[2] > 200 && p[1] > 200 && p[0] < 80) ++n;
    }
  return n;
}

TEST(SceneRewind, StepsThroughTheKeptPagesAndBack) {
  struct Case {
    const char* name;
    int pages;
    const char* events;
    int gameMode;
    int depth;
  };
  const Case cases[] = {
      {"one page: nothing to show", 1, "wheel up\n", kStory, 0},
      {"two pages", 2, "wheel up\n", kPageHistory, 2},
      {"two pages, no further", 2, "wheel up\nwheel up\n", kPageHistory, 2},
      {"back with the wheel", 2, "wheel up\nwheel down\n", kStory, 0},
      {"back with a left click", 3, "wheel up\nwheel up\nclick 5 5\n", kPageHistory, 2},
      {"back with a right click", 3, "wheel up\nwheel up\nclick 5 5 right\n", kStory, 0},
      {"left key", 3, "key left\nkey left\n", kPageHistory, 3},
      {"right key", 3, "key left\nkey left\nkey right\nkey right\n", kStory, 0},
      {"25 pages stop 19 back", 25, "", kPageHistory, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string events = readAll(c.pages) + c.events;
    if (c.pages == 25)
      for (int i = 0; i < 30; ++i) events += "wheel up\n";
    auto r = playGame(pagesScript(c.pages), events, "");
    Json s = stateOf(r);
    EXPECT_EQ(s["gameMode"].get<int>(), c.gameMode);
    EXPECT_EQ(s["rewindDepth"].get<int>(), c.depth);
    EXPECT_EQ(s["pageHistory"]["counter"].get<int>(), c.pages);
    // A page of the history is yellow; the story's own page is white.
    if (c.gameMode == kPageHistory) {
      EXPECT_GT(yellowPixels(r), 20);
      EXPECT_FALSE(r.host->toolStrip().quit);
    } else {
      EXPECT_EQ(yellowPixels(r), 0);
      EXPECT_TRUE(r.host->toolStrip().quit);
    }
    EXPECT_EQ(s["waitMode"].get<int>(), 1);
  }
}

TEST(SceneRewind, ShowsEachPageOverItsOwnSceneAndPlaysItsVoice) {
  // Page 0 over pure green in window style with a voice, page 1 over black in full
  // screen; the story then stands on page 2.
  const std::string script =
      "!S028=1\n*gra s0g0 0\n>A\n*voice V02\nabc[voice V03]\n\\\n*gra s000 0\n*mode 1\n"
      "def\n\\\nghi\n\\\n=\n";
  auto before = playGame(script, readAll(3), "");
  auto r = playGame(script, readAll(3) + "state /dev/null\nwheel up\nwheel up\n", "");
  Json s = stateOf(r);
  Json slot0 = s["pageHistory"]["slots"][0];
  EXPECT_EQ(slot0["picture"].get<std::string>(), "s0g0,");
  EXPECT_EQ(slot0["voices"].get<std::string>(), "V02 V03 ");
  EXPECT_EQ(slot0["textMode"].get<int>(), 0);
  EXPECT_EQ(s["rewindDepth"].get<int>(), 3);
  EXPECT_EQ(pixelAt(r, 10, 10), (std::array<int, 3>{0, 255, 0}));
  // Slot 1 in full-screen text had no voice; slot 0 plays its first one.
  EXPECT_EQ(soundNames(s), std::vector<std::string>{"V02"});
  EXPECT_EQ(s["sys"][150].get<int>(), 0);
  EXPECT_GT(yellowPixels(r), 20);

  // Back in the story, the scene, the text style and the screen are the story's again.
  auto back = playGame(script, readAll(3) + "wheel up\nwheel up\nwheel down\nwheel down\n", "");
  EXPECT_EQ(back.engine->vars.sys[150], 1);
  EXPECT_EQ(back.engine->surfaces.layers.backgroundName, "s000");
  EXPECT_EQ(back.engine->surfaces.screen.pixels, before.engine->surfaces.screen.pixels);
  EXPECT_EQ(back.engine->run.gameMode, kStory);
}

// A small 24-bit BMP, bottom row first: the top half red, the bottom half blue.
Bytes bmpFile(int w, int h) {
  ByteWriter out;
  const int row = (w * 3 + 3) & ~3;
  out.u8('B');
  out.u8('M');
  out.i32(54 + row * h);
  out.i32(0);
  out.i32(54);
  out.i32(40);
  out.i32(w);
  out.i32(h);
  out.u16(1);
  out.u16(24);
  for (int i = 0; i < 6; ++i) out.i32(0);
  for (int y = h - 1; y >= 0; --y) {
    for (int x = 0; x < w; ++x) {
      const bool top = y < h / 2;
      out.u8(top ? 0 : 255);
      out.u8(0);
      out.u8(top ? 255 : 0);
    }
    for (int p = w * 3; p < row; ++p) out.u8(0);
  }
  return out.take();
}

TEST(PanicScreen, HidesTheGameSilencesItAndTheNextClickBringsItBack) {
  const std::string script = "!S028=1\n*music 3\n*seloop LOOP1\n>A\n*voice V01\nabc\n\\\n=\n";
  // Enter is a click at the pointer, here as everywhere.
  const std::pair<bool, const char*> cases[] = {{true, "click 10 10"}, {false, "key enter"}};
  for (const auto& [withPicture, close] : cases) {
    SCOPED_TRACE(withPicture);
    Game g;
    addGameData(g);
    std::vector<ArchiveSource> loops = {{"LOOP1", Bytes{'x'}}};
    ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_se2.tvn", loops, ArchiveLayout::General).ok());
    if (withPicture) test::writeBytes(g.gameDir() + "/panic.bmp", bmpFile(4, 2));
    const std::string up = g.dir.file("up.json"), keys = g.dir.file("keys.json");
    const std::string shot = g.dir.file("panic.png");
    auto r = play(g, {{"main", script}},
                  "until-idle\nclick 300 300 right\nstate " + up + "\nscreenshot " + shot +
                      "\nkey v\nwheel up\nkey backspace\nkey left\nkey space\nkey x\nstate " +
                      keys + "\n" + close + "\n",
                  "Delay=1\nRC_MODE=4\nWHEEL_MODE=1\n");
    auto dump = [](const std::string& file) { return test::parseJson(test::readText(file)); };
    Json u = dump(up);
    EXPECT_TRUE(u["panic"]["up"].get<bool>());
    EXPECT_EQ(u["busy"].get<int>(), 1);
    EXPECT_EQ(u["music"]["requested"].get<int>(), 0);
    EXPECT_EQ(u["loopSe"].get<std::string>(), "");
    // The picture made 800 x 600 (top half red, bottom half blue), or black.
    Result<Surface> screen = readPng(shot);
    ASSERT_TRUE(screen.ok());
    const std::uint8_t* top = screen->row(100) + 400 * 3;
    const std::uint8_t* bottom = screen->row(500) + 400 * 3;
    EXPECT_EQ(top[2], withPicture ? 255 : 0);
    EXPECT_EQ(bottom[0], withPicture ? 255 : 0);
    // Keys do nothing under the picture: no voice, no backlog, no rewind.
    Json k = dump(keys);
    EXPECT_TRUE(k["sounds"].empty());
    EXPECT_EQ(k["gameMode"].get<int>(), kStory);
    EXPECT_EQ(k["sys"][26].get<int>(), 0);  // no auto
    EXPECT_TRUE(k["panic"]["up"].get<bool>());

    Json s = stateOf(r);
    EXPECT_FALSE(s["panic"]["up"].get<bool>());
    EXPECT_EQ(s["busy"].get<int>(), 0);
    EXPECT_EQ(s["music"]["requested"].get<int>(), 3);
    EXPECT_EQ(s["sys"][3].get<int>(), 3);
    EXPECT_EQ(s["loopSe"].get<std::string>(), "LOOP1");
    EXPECT_EQ(s["waitMode"].get<int>(), 1);  // the click only took the picture away
    EXPECT_TRUE(r.host->toolStrip().quit);
    const bool warned = r.stderrText.find("panic.bmp") != std::string::npos;
    EXPECT_EQ(warned, !withPicture);
  }
}

}  // namespace
}  // namespace torvan
