// Script objects through their "obj_" commands: the masked blend over floor(3w/8) groups,
// set, fix and era on the window and the screen surface, the board, the frame wait that
// fixes an object's step time, free and refused slots and missing pictures.
#include "graphics/script_objects.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "archive/archive_writer.h"
#include "archive/packed_picture_encoder.h"
#include "core/engine.h"
#include "core/quiet_host.h"
#include "headless_support.h"
#include "script/interpreter.h"

namespace torvan {
namespace {

// Time moves only by sleeping, and by a lag put into every message dispatch (slow
// drawing).
class ObjectHost : public QuietHost {
 public:
  ObjectHost() { now = 500; }
  void present(const Surface&, const Rect& r) override { presented.push_back(r); }
  void pumpEvents() override { now += lag; }
  int lag = 0;
  std::vector<Rect> presented;
};

std::array<int, 3> pixel(const Surface& s, int x, int y) {
  const std::uint8_t* p = s.row(y) + x * 3;
  return {p[0], p[1], p[2]};
}

// OBJ: 10 x 8 image (blue 200, green 100, red 50) over a 10 x 8 mask: rows 0..3 fully
// opaque, rows 4..7 opaque only in column 0 and half in column 1.
Surface objectPicture() {
  Surface s;
  s.resize(10, 16);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 10; ++x) {
      std::uint8_t* p = s.row(y) + x * 3;
      p[0] = 200, p[1] = 100, p[2] = 50;
      std::uint8_t* m = s.row(8 + y) + x * 3;
      const int level = y < 4 ? 255 : x == 0 ? 255 : x == 1 ? 128 : 0;
      m[0] = m[1] = m[2] = std::uint8_t(level);
    }
  return s;
}

class ScriptObjectsTest : public ::testing::Test {
 protected:
  void start(const std::vector<std::pair<std::string, std::string>>& scripts) {
    game.addScripts(scripts);
    auto packed = encodePicture(objectPicture(), PackOptions{});
    ASSERT_TRUE(packed.ok());
    const ArchiveSource sources[] = {{"OBJ", *packed}};
    ASSERT_TRUE(writeArchive(game.gameDir() + "/qz_gra.tvn", sources, ArchiveLayout::General).ok());
    engine = std::make_unique<Engine>(host, game.options());
    testing::internal::CaptureStderr();
    engine->formCreate();
    warnings += testing::internal::GetCapturedStderr();
    engine->run.firstStep = false;
    engine->surfaces.screen.fill(10, 20, 30);
    engine->surfaces.window.fill(1, 1, 1);
  }

  std::int64_t run(const char* scenario = "main") {
    testing::internal::CaptureStderr();
    const std::int64_t t0 = host.now;
    host.presented.clear();
    EXPECT_TRUE(LoadScenario(*engine, scenario, ScenarioTarget::Story));
    RunStep(*engine);
    warnings += testing::internal::GetCapturedStderr();
    return host.now - t0;
  }

  test::Game game;
  ObjectHost host;
  std::unique_ptr<Engine> engine;
  std::string warnings;
};

// 200 * 255 >> 8 = 199 and so on: the image through a full mask.
const std::array<int, 3> kOpaque{199, 99, 49};
// The background through an empty mask: each byte times 255/256.
const std::array<int, 3> kClear{9, 19, 29};

TEST_F(ScriptObjectsTest, SetBlendsThreeEighthsOfEachRowAndFixKeepsIt) {
  start({{"main", "*obj_load 3,OBJ\n*obj_set 3,100,50\n=\n"},
         {"two", "*obj_load 0,OBJ\n*obj_fix 0,795,596\n*obj_era 0,795,596\n=\n"}});
  EXPECT_EQ(run(), 0);
  const Surfaces& s = engine->surfaces;
  EXPECT_EQ(pixel(s.window, 100, 50), kOpaque);
  EXPECT_EQ(pixel(s.window, 107, 53), kOpaque);
  // floor(3 * 10 / 8) = 3 groups = 8 pixels: the last two keep the background.
  EXPECT_EQ(pixel(s.window, 108, 50), (std::array{10, 20, 30}));
  EXPECT_EQ(pixel(s.window, 109, 57), (std::array{10, 20, 30}));
  EXPECT_EQ(pixel(s.window, 100, 54), kOpaque);
  EXPECT_EQ(pixel(s.window, 101, 54), (std::array{((10 * 127) >> 8) + ((200 * 128) >> 8),
                                                  ((20 * 127) >> 8) + ((100 * 128) >> 8),
                                                  ((30 * 127) >> 8) + ((50 * 128) >> 8)}));
  EXPECT_EQ(pixel(s.window, 102, 54), kClear);
  EXPECT_EQ(pixel(s.window, 110, 50), (std::array{1, 1, 1}));     // beside the object
  EXPECT_EQ(pixel(s.screen, 100, 50), (std::array{10, 20, 30}));  // "set" only shows it
  ASSERT_EQ(host.presented.size(), 1u);
  EXPECT_EQ(host.presented[0].x, 100);
  EXPECT_EQ(host.presented[0].w, 10);
  EXPECT_EQ(host.presented[0].h, 8);

  // "fix" puts it into the frame; "era" then shows the frame, with the fixed object.
  engine->surfaces.window.fill(1, 1, 1);
  EXPECT_EQ(run("two"), 0);
  EXPECT_EQ(pixel(s.screen, 795, 596), kOpaque);  // clipped at the screen's edge
  EXPECT_EQ(pixel(s.window, 799, 599), kOpaque);
  EXPECT_EQ(pixel(s.window, 794, 596), (std::array{1, 1, 1}));
}

TEST_F(ScriptObjectsTest, AWaitMakesTheWholeStepTakeThatLongHoweverLongDrawingTook) {
  start(
      {{"main", "*obj_load 1,OBJ\n*obj_set 1,0,0,100\n*obj_era 1,0,0,100\n*obj_set 1,0,0,0\n=\n"}});
  host.lag = 30;  // every dispatch costs 30 ms
  EXPECT_EQ(run(), 200);
}

TEST_F(ScriptObjectsTest, TheBoardCollectsObjectsOffScreenUntilShown) {
  start({{"main",
          "*obj_load 2,OBJ\n*obj_b_set 2,0,0\n*obj_b_show\n"  // no board yet: nothing
          "*obj_b_make\n*obj_b_reset\n*obj_b_set 2,20,10\n*obj_b_set 2,20,6\n=\n"},
         {"two", "*obj_b_show\n*obj_b_end\n*obj_b_show\n=\n"}});
  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(host.presented.empty());
  const ScriptObjects& o = engine->objects;
  ASSERT_TRUE(o.boardExists);
  EXPECT_EQ(pixel(o.board, 20, 10), kOpaque);
  EXPECT_EQ(pixel(o.board, 0, 0), (std::array{10, 20, 30}));
  // The second object blended over the first: its clear part shows the first through.
  EXPECT_EQ(pixel(o.board, 22, 10),
            (std::array{(199 * 255) >> 8, (99 * 255) >> 8, (49 * 255) >> 8}));
  EXPECT_EQ(pixel(engine->surfaces.window, 20, 10), (std::array{1, 1, 1}));

  run("two");
  ASSERT_EQ(host.presented.size(), 1u);
  EXPECT_EQ(pixel(engine->surfaces.window, 20, 10), kOpaque);
  EXPECT_FALSE(engine->objects.boardExists);
}

TEST_F(ScriptObjectsTest, SlotsOutsideTheTableAreRefusedAndFreeSlotsDrawNothing) {
  start({{"main",
          "*obj_load 32,OBJ\n*obj_set -1,0,0\n*obj_del 40\n*obj_b_set 99,0,0\n"
          "*obj_set 5,0,0,40\n*obj_load 6,NOSUCH\n*obj_set 6,0,0\n"
          "*obj_load 7,OBJ\n*obj_load 7,NOSUCH\n*obj_set 7,0,0\n*obj_del 7\n*obj_set 7,40,0\n"
          "*obj_unknown 1\n=\n"}});
  EXPECT_EQ(run(), 40);  // the free slot still waits
  for (const char* refused : {"obj_load: slot 32 refused", "obj_set: slot -1 refused",
                              "obj_del: slot 40 refused", "obj_b_set: slot 99 refused"})
    EXPECT_NE(warnings.find(refused), std::string::npos) << refused << "\n" << warnings;
  // Slot 6 took no picture; slot 7 kept OBJ when NOSUCH failed, and was drawn once.
  EXPECT_TRUE(engine->objects.table[6].inUse);
  ASSERT_EQ(host.presented.size(), 1u);
  EXPECT_EQ(pixel(engine->surfaces.window, 0, 0), kOpaque);
  EXPECT_EQ(pixel(engine->surfaces.window, 40, 0), (std::array{1, 1, 1}));
  EXPECT_FALSE(engine->objects.table[7].inUse);
}

}  // namespace
}  // namespace torvan
