// The quick buttons at the message window's right end: their looks under the pointer,
// when they exist and can be hit, what a press on each does and the auto-speed bar.
#include <gtest/gtest.h>

#include <vector>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "interpreter_support.h"
#include "modes/prompt.h"
#include "modes/quick_buttons.h"
#include "save/slots.h"

namespace torvan {
namespace {

using test::Game;
using test::play;

// Blue byte of each look: the normal look 100 + column, the lit look 200 + column, the
// auto bar 150, all through opaque masks.
constexpr int kNormal = 100, kLit = 200, kBar = 150;
constexpr int kSkipColumn = 2, kAutoColumn = 1;  // sheet x 96 and 48

int throughMask(int look) {
  return (look * 255) >> 8;
}

Surface sheet() {
  Surface s;
  s.resize(240, 54);
  s.fill(0, 0, 0);
  for (int y = 0; y < 54; ++y)
    for (int x = 0; x < 240; ++x) {
      std::uint8_t* p = s.row(y) + x * 3;
      const int column = x / 48;
      if (y < 18)
        p[0] = p[1] = p[2] = 255;
      else
        p[0] = std::uint8_t((y < 36 ? kNormal : kLit) + column);
    }
  return s;
}

Surface autoBar() {
  Surface s;
  s.resize(96, 125);
  for (int y = 0; y < 125; ++y)
    for (int x = 0; x < 96; ++x) {
      std::uint8_t* p = s.row(y) + x * 3;
      p[0] = x < 48 ? kBar : 255;
      p[1] = p[2] = x < 48 ? 0 : 255;
    }
  return s;
}

void addPictures(Game& g) {
  std::vector<ArchiveSource> entries;
  entries.push_back({"sys_qbtn", *encodePicture(sheet(), {})});
  entries.push_back({"AUTO_BAR", *encodePicture(autoBar(), {})});
  ASSERT_TRUE(writeArchive(g.gameDir() + "/qz_gra.tvn", entries, ArchiveLayout::General));
}

// Three pages waiting for clicks; V001 counts the pages turned.
constexpr const char* kPages = ">A\none\n\\\n!V001=1\ntwo\n\\\n!V001=2\nthree\n\\\n!V001=3\n=\n";

// Skipping stops at unread text unless the settings say otherwise ("Seen=0").
test::Run playPages(const std::string& script, const std::string& events,
                    const std::string& settings = "Seen=0\n") {
  Game g;
  addPictures(g);
  return play(g, {{"main", script}}, "until-idle\n" + events, "Delay=1\n" + settings);
}

int blueAt(const test::Run& r, Point p) {
  return r.host->frame().row(p.y)[p.x * 3];
}

constexpr Point kSkipAt{760, 474}, kAutoAt{760, 499}, kBetween{760, 460};

TEST(QuickButtons, LightUnderThePointerAndStayOverNewPages) {
  auto r = playPages(kPages, "move 760 474\n");
  EXPECT_EQ(blueAt(r, kSkipAt), throughMask(kLit + kSkipColumn));
  EXPECT_EQ(blueAt(r, kAutoAt), throughMask(kNormal + kAutoColumn));
  EXPECT_EQ(r.engine->quickButtons.hovered, kQuickSkip);

  // Moving off puts the normal look back; a new page repaints the window and the
  // buttons with it.
  r.engine->mouseMove({400, 300});
  EXPECT_EQ(blueAt(r, kSkipAt), throughMask(kNormal + kSkipColumn));
  r.engine->mouseDown({400, 300}, MouseButton::Left);
  r.engine->idlePass();
  EXPECT_EQ(r.engine->vars.val[1], 1);
  EXPECT_EQ(blueAt(r, kSkipAt), throughMask(kNormal + kSkipColumn));
  EXPECT_EQ(r.host->frame().pixels, r.engine->surfaces.screen.pixels);
}

TEST(QuickButtons, ExistOnlyWhereTheyMayBeHit) {
  struct Case {
    const char* name;
    const char* prefix;    // script lines before the pages
    const char* settings;  // ini lines
    bool drawn;            // the skip button is on the screen
  };
  const Case cases[] = {
      {"window style", "", "Seen=0\n", true},
      {"read text, stop at unread", "*mark 7\n*mark 7\n", "Seen=1\n", true},
      {"hidden by the player", "!S053=1\n", "", false},
      // Skipping unread text is pointless while skipping stops at unread text.
      {"unread text, stop at unread", "*mark 7\n", "Seen=1\n", false},
      {"unread text, skip anything", "*mark 7\n", "Seen=0\n", true},
      {"full-screen text", "!S150=1\n", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = playPages(std::string(c.prefix) + kPages, "click 760 474\nwait 100\n",
                       *c.settings ? c.settings : "Seen=0\n");
    const bool shown = blueAt(r, kSkipAt) == throughMask(kNormal + kSkipColumn) ||
                       blueAt(r, kSkipAt) == throughMask(kLit + kSkipColumn);
    EXPECT_EQ(shown, c.drawn);
    // A press where no button can be hit is an ordinary click: it turns the page.
    EXPECT_EQ(r.engine->run.skipState != 0, c.drawn);
    if (!c.drawn) {
      EXPECT_EQ(r.engine->vars.val[1], 1);
    }
  }
}

// With skipping stopped at unread text, a load brings back the skip button as the loaded
// page had it, whatever the page left behind had.
TEST(QuickButtons, AfterALoadTheSkipButtonFollowsTheLoadedPage) {
  // Page one was read in an earlier game (mark 7 met twice), page two is new, page three
  // read again.
  Game g;  // kept: the loads read the scenario again
  addPictures(g);
  auto r = play(g,
                {{"main",
                  "!S000=0\n*mark 7\n*mark 7\n>A\none\n\\\n!V001=1\n*mark 8\ntwo\n\\\n"
                  "!V001=2\n*mark 7\nthree\n\\\n=\n"}},
                "until-idle\n", "Delay=1\nSeen=1\n");
  Engine& e = *r.engine;
  auto skipShown = [&] {
    for (int i = 0; i < 3; ++i) e.idlePass();
    const bool drawn = blueAt(r, kSkipAt) == throughMask(kNormal + kSkipColumn) ||
                       blueAt(r, kSkipAt) == throughMask(kLit + kSkipColumn);
    EXPECT_EQ(drawn, quickButtonAt(e, kSkipAt) == kQuickSkip);
    return drawn;
  };
  auto turnPage = [&] {
    e.mouseDown({400, 300}, MouseButton::Left);
    e.mouseUp({400, 300}, MouseButton::Left);
    for (int i = 0; i < 10; ++i) e.idlePass();
  };
  EXPECT_TRUE(skipShown());
  ASSERT_TRUE(SaveSlot(e, 5, true));
  turnPage();
  ASSERT_EQ(e.vars.val[1], 1);
  EXPECT_FALSE(skipShown());
  ASSERT_TRUE(SaveSlot(e, 6, true));
  turnPage();
  ASSERT_EQ(e.vars.val[1], 2);
  EXPECT_TRUE(skipShown());

  ASSERT_TRUE(LoadSlot(e, 6, true));
  EXPECT_FALSE(skipShown());
  ASSERT_TRUE(LoadSlot(e, 5, true));
  EXPECT_TRUE(skipShown());
}

TEST(QuickButtons, AutoStartsAtTheLastSpeedOrThreeAndShowsTheSpeedBar) {
  struct Case {
    int lastSpeed;
    int speed;
  };
  for (const Case c : {Case{0, 3}, Case{7, 7}, Case{12, 3}, Case{10, 10}}) {
    SCOPED_TRACE(c.lastSpeed);
    auto r = playPages("!S027=" + std::to_string(c.lastSpeed) + "\n" + kPages, "click 760 499\n");
    EXPECT_EQ(r.engine->vars.sys[sys::kAutoSpeed], c.speed);
    EXPECT_EQ(r.engine->vars.sys[sys::kLastAutoSpeed], c.speed);
    EXPECT_EQ(r.engine->vars.sys[sys::kAutoButton], 1);
    EXPECT_EQ(blueAt(r, kBetween), throughMask(kBar));
  }

  // A click on the bar sets the speed from its height; anywhere else auto stops and the
  // buttons come back.
  auto r = playPages(kPages, "click 760 499\nclick 760 444\n");
  EXPECT_EQ(r.engine->vars.sys[sys::kAutoSpeed], 1);
  r.engine->mouseDown({400, 300}, MouseButton::Left);
  r.engine->mouseUp({400, 300}, MouseButton::Left);
  r.engine->idlePass();
  EXPECT_EQ(r.engine->vars.sys[sys::kAutoSpeed], 0);
  EXPECT_EQ(r.engine->vars.sys[sys::kLastAutoSpeed], 1);
  EXPECT_EQ(blueAt(r, kAutoAt), throughMask(kNormal + kAutoColumn));
}

TEST(QuickButtons, TheSkipButtonHeldLongSkipsToTheNextChoiceOnly) {
  std::string pages = ">A\n";
  for (int i = 0; i < 60; ++i) pages += "page\n\\\n";
  pages += "*select\n{one\n{two\n}\n";
  struct Case {
    int heldMs;
    int skipState;  // at the release
  };
  for (const Case c : {Case{100, 1}, Case{600, 2}}) {
    SCOPED_TRACE(c.heldMs);
    test::TempDir dir;
    const std::string at = dir.file("release.json");
    // Choices would not stop a plain skip by the settings alone.
    auto r = playPages(pages,
                       "press 760 474\nwait " + std::to_string(c.heldMs) +
                           "\nrelease 760 474\nstate " + at + "\nwait 5000\n",
                       "Seen=0\nBreakonSelect=0\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(test::parseJson(test::readText(at))["skipState"].get<int>(), c.skipState);
    EXPECT_NE(r.engine->run.choiceState, 0);
    EXPECT_EQ(r.engine->run.skipState, c.skipState == 2 ? 0 : 1);
  }
}

TEST(QuickButtons, SkipTogglesAndAKeyChangeRedrawsThePanel) {
  auto r = playPages(kPages, "click 760 474\n");
  EXPECT_EQ(r.engine->run.skipState, 1);
  EXPECT_EQ(r.engine->vars.sys[sys::kSkipButton], 1);
  EXPECT_EQ(blueAt(r, kSkipAt), throughMask(kLit + kSkipColumn));

  // Space starts auto from the keyboard: the next pass shows the bar.
  auto r2 = playPages(kPages, "key space\nwait 100\n");
  EXPECT_NE(r2.engine->vars.sys[sys::kAutoSpeed], 0);
  EXPECT_EQ(blueAt(r2, kBetween), throughMask(kBar));
}

TEST(QuickButtons, QuickSaveSavesAtOnceAndQuickLoadAsksFirst) {
  constexpr Point kSaveAt{760, 524}, kLoadAt{760, 549};
  Game g;
  addPictures(g);
  auto r = play(g, {{"main", std::string("!S000=0\n") + kPages}},
                "until-idle\nclick 760 524\nwait 100\n", "Delay=1\nSeen=0\n");
  EXPECT_TRUE(ReadSlotHeader(*r.engine, kQuickSaveSlot).has_value());
  EXPECT_EQ(r.engine->run.promptCode, 0);
  r.engine->mouseDown(kLoadAt, MouseButton::Left);
  EXPECT_EQ(r.engine->run.promptCode, kPromptQuickLoad);
  EXPECT_EQ(r.engine->vars.val[1], 0);
  EXPECT_EQ(blueAt(r, kSaveAt), throughMask(kNormal + 3));

  // Through the events file: a click while the save's notice is up is lost, as all input
  // is while a save runs; once the notice has gone the load button asks again.
  for (const auto& [gap, asks] : {std::pair{"wait 100\n", false}, std::pair{"wait 2000\n", true}}) {
    SCOPED_TRACE(gap);
    auto r3 = playPages(std::string("!S000=0\n") + kPages,
                        std::string("click 760 524\n") + gap + "click 760 549\nwait 100\n");
    EXPECT_EQ(r3.engine->run.promptCode, asks ? kPromptQuickLoad : 0);
  }

  // Menu level 1 takes saving away, level 2 loading too: the buttons go and a press
  // there is an ordinary click.
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    auto r2 = playPages("!S000=" + std::to_string(level) + "\n" + kPages, "click 760 524\n");
    EXPECT_NE(blueAt(r2, kSaveAt), throughMask(kNormal + 3));
    EXPECT_EQ(blueAt(r2, kLoadAt) == throughMask(kNormal + 4), level == 1);
    EXPECT_FALSE(ReadSlotHeader(*r2.engine, kQuickSaveSlot).has_value());
    EXPECT_EQ(r2.engine->run.waitMode, 0);
  }
}

TEST(QuickButtons, TheBacklogButtonOpensTheBacklogLitUnlessTheScriptForbidsIt) {
  for (const int allowed : {1, 0}) {
    SCOPED_TRACE(allowed);
    auto r = playPages("!S028=" + std::to_string(allowed) + "\n" + kPages, "click 760 448\n");
    EXPECT_EQ(r.engine->run.backlogOpen, allowed == 1);
    EXPECT_EQ(r.engine->vars.sys[sys::kBacklogButton], allowed);
    // The press is the button's either way: the page stays.
    EXPECT_EQ(r.engine->vars.val[1], 0);
  }
}

}  // namespace
}  // namespace torvan
