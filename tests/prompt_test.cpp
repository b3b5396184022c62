// The in-scene prompt and the notices: the band and the plate as drawn, who may answer
// the prompt and how, what the return to the title does, and the pacing of the fades.
#include "modes/prompt.h"

#include <gtest/gtest.h>

#include "core/quiet_host.h"
#include "interpreter_support.h"
#include "modes/notice.h"

namespace torvan {
namespace {

using test::Game;
using test::play;
using test::stateOf;

TEST(PromptBand, EdgesFadeIntoTheDarkMiddle) {
  Surface band;
  band.resize(800, kPromptRows);
  band.fill(200, 200, 200);
  darkenPromptBand(band);
  const struct {
    int row, value;
  } rows[] = {{0, 199},
              {1, (200 * 243) >> 8},
              {15, (200 * 75) >> 8},
              {16, (200 * 63) >> 8},
              {71, (200 * 63) >> 8},
              {72, (200 * 75) >> 8},
              {87, 199}};
  for (auto [row, value] : rows) EXPECT_EQ(band.row(row)[799 * 3 + 1], value) << row;
}

// A story page, then the quit menu's "タイトルへ戻る" opens the prompt; the title scenario
// marks that it ran.
constexpr const char* kOpen = "until-idle\nmenu 終了\nmenu タイトルへ戻る\n";

TEST(Prompt, OnlyALeftPressWhileYesIsLitActs) {
  struct Case {
    const char* name;
    const char* input;
    bool toTitle;
  };
  const Case cases[] = {
      {"left on yes", "move 320 200\nclick 320 200\n", true},
      {"right on yes", "move 320 200\nclick 320 200 right\n", false},
      {"left without ever reaching yes", "click 320 200\n", false},
      {"left after leaving yes", "move 320 200\nmove 500 200\nclick 500 200\n", false},
      {"yes on the band's edge", "move 369 223\nclick 369 223\n", true},
      {"just beside yes", "move 370 200\nclick 370 200\n", false},
      {"keys do nothing, Esc does not cancel",
       "key esc\nkey q\nkey enter\nkey space\nmove 320 200\nclick 320 200\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game g;
    auto r = play(g, {{"main", "*music 2\n>A\nabc\n\\\n"}, {"STITLE", "!V001=7\n*sleep 0\n"}},
                  std::string(kOpen) + c.input + "wait 1000\n");
    Engine& e = *r.engine;
    EXPECT_EQ(e.run.promptCode, 0);
    EXPECT_EQ(e.vars.val[1], c.toTitle ? 7 : 0);
    EXPECT_EQ(e.script.currentName(), c.toTitle ? "STITLE" : "main");
    EXPECT_EQ(e.vars.sys[5], c.toTitle ? 0 : 2);  // the music stops with the return
    EXPECT_TRUE(r.host->toolStrip().quit);        // unlocked again
  }
}

TEST(Prompt, BandCoversTheSceneWhileOpenAndGoesWithoutTrace) {
  Game g;
  auto r =
      play(g, {{"main", "*gra S880 0\n>A\nabc\n\\\n"}, {"STITLE", "*sleep 0\n"}}, "until-idle\n");
  Engine& e = *r.engine;
  const Surface before = e.surfaces.screen;
  ShowPrompt(e, "タイトルへ戻りますか？", kPromptReturnTitle);
  EXPECT_EQ(e.run.promptCode, kPromptReturnTitle);
  EXPECT_FALSE(r.host->toolStrip().quit);
  // Darkened inside (0x80 * 63 >> 8), untouched above and below the band.
  EXPECT_EQ(r.host->frame().row(200)[5 * 3], (0x80 * 63) >> 8);
  EXPECT_EQ(r.host->frame().row(149)[5 * 3], 0x80);
  EXPECT_EQ(r.host->frame().row(238)[5 * 3], 0x80);
  // The answers: "いいえ" lit at first, "はい" once the pointer is on it.
  auto litAround = [&](int x0) {
    for (int y = 194; y < 230; ++y)
      for (int x = x0; x < x0 + 60; ++x) {
        const std::uint8_t* p = r.host->frame().row(y) + x * 3;
        if (p[2] > 200 && p[1] > 200 && p[0] < 60) return true;
      }
    return false;
  };
  EXPECT_FALSE(litAround(300));
  EXPECT_TRUE(litAround(390));
  e.mouseMove({310, 210});
  EXPECT_TRUE(litAround(300));
  EXPECT_FALSE(litAround(390));
  // A repaint while it is open keeps it.
  Redraw(e, 0);
  EXPECT_EQ(r.host->frame().row(200)[5 * 3], (0x80 * 63) >> 8);
  e.mouseDown({310, 210}, MouseButton::Right);
  EXPECT_EQ(e.run.promptCode, 0);
  EXPECT_EQ(e.surfaces.screen.pixels, before.pixels);
  EXPECT_EQ(r.host->frame().pixels, before.pixels);
}

// The window's tick count, moved on by each presented frame when the machine is late.
class PacedHost : public QuietHost {
 public:
  void present(const Surface&, const Rect& area) override {
    if (area.y == kNoticeTop && area.h == kNoticeRows) ++frames;
    now += lateMs;
  }
  int lateMs = 0;
  int frames = 0;
};

TEST(Notice, FadesTakeSixteenPeriodsEachWayAndFewerStepsWhenLate) {
  Game g;
  g.addScripts({{"main", "\\\n"}});
  for (int late : {0, 45}) {
    SCOPED_TRACE(late);
    PacedHost host;
    host.lateMs = late;
    Engine e(host, g.options());
    e.formCreate();
    e.surfaces.window.fill(10, 20, 30);
    const Surface before = e.surfaces.window;
    const std::int64_t t0 = host.now;
    ShowNotice(e, "セーブしました", 500);
    const std::int64_t took = host.now - t0;
    if (late == 0) {
      EXPECT_EQ(took, 320 + 500 + 320);
      EXPECT_EQ(host.frames, 16 + 1 + 16 + 1);
    } else {
      EXPECT_LT(host.frames, 20);
      EXPECT_GE(took, 320 + 500 + 320);
      EXPECT_LE(took, 2 * (3 * 20 + late) + 400 + 500 + 400);
    }
    // The window is as it was; the back buffer never had the plate.
    EXPECT_EQ(e.surfaces.window.pixels, before.pixels);
    EXPECT_EQ(e.run.busy, 0);
    EXPECT_FALSE(e.run.barLock);
  }
}

TEST(Notice, PlateIsTintedAndTooLongATextIsCentredAndClipped) {
  Game g;
  g.addScripts({{"main", "\\\n"}});
  QuietHost host;
  Engine e(host, g.options());
  e.formCreate();
  Surface backing;
  backing.resize(800, kNoticeRows);
  backing.fill(0, 0, 0);
  Surface plate;
  makeNoticePlate(e, backing, "", plate);
  // Black under the tint: 160/256 of dark blue inside, 20/256 on the edge rows.
  EXPECT_EQ(plate.row(20)[0], (0x80 * 160) >> 8);
  EXPECT_EQ(plate.row(20)[1], (0x40 * 160) >> 8);
  EXPECT_EQ(plate.row(0)[0], 0);
  EXPECT_EQ(plate.row(1)[0], (0x80 * 20) >> 8);
  EXPECT_EQ(plate.row(51)[0], 0);

  makeNoticePlate(e, backing, "とても長いお知らせの文がここにあって画面の幅をはみ出してしまう",
                  plate);
  auto whiteInColumns = [&](int x0, int x1) {
    for (int y = 0; y < kNoticeRows; ++y)
      for (int x = x0; x < x1; ++x)
        if (plate.row(y)[x * 3 + 2] > 200) return true;
    return false;
  };
  EXPECT_TRUE(whiteInColumns(0, 24));
  EXPECT_TRUE(whiteInColumns(776, 800));
}

}  // namespace
}  // namespace torvan
