// A click or key while a sequence that takes no input runs (here a screen effect)
// is the reader asking skip or auto to stop: it is kept and carried out when the sequence
// ends, instead of being lost while the story runs on.
#include <gtest/gtest.h>

#include <string>

#include "interpreter_support.h"

namespace torvan {
namespace {

TEST(SequenceInput, AClickOrKeyDuringAScreenEffectStopsSkipAndAutoWhenItEnds) {
  // A shake of about two seconds before the first page, then many pages.
  std::string shake = ":LONG\nS,30";
  for (int i = 0; i < 30; ++i) shake += ",4,0,-4,0";
  std::string main = "!S000=0;S028=1\n*effect LONG\n";
  for (int i = 0; i < 80; ++i) main += "　頁" + std::to_string(i) + "。\n\\\n";
  struct Case {
    const char* start;  // skip or auto on
    const char* input;  // during the shake
  };
  const Case cases[] = {
      {"key space", "click 400 300"}, {"key space", "key enter"}, {"key space", "key tab"},
      {"key ctrl down", "key z"},     {"key n", "click 400 300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " / " + c.input);
    test::Game g;
    auto r =
        test::play(g, {{"main", main}, {"effect", shake + "\n"}},
                   std::string(c.start) + "\nwait 500\n" + c.input + "\nwait 6000\n", "Seen=0\n");
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    Engine& e = *r.engine;
    EXPECT_EQ(e.run.skipState, 0);
    EXPECT_EQ(e.vars.sys[sys::kAutoSpeed], 0);
    EXPECT_FALSE(e.run.stopAfterSequence);
    // Stopped at the first page, not run on through the story.
    EXPECT_LE(e.history.counter, 1);
  }
}

}  // namespace
}  // namespace torvan
