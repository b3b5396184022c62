// Touch gestures as the shell and the page both read them.
#include "base/touch_reader.h"

#include <gtest/gtest.h>

#include <vector>

namespace torvan {
namespace {

// at is passed only to begin and end. The times on LongPressDue steps are just labels, because
// longPressDue takes no time.
struct Step {
  enum Kind { Begin, Update, End, LongPressDue } kind;
  std::vector<TouchFinger> fingers;
  std::int64_t at = 0;
};

// A finger holds its current position first and the position where it came down second.
TouchFinger finger(double x, double y, double fromX, double fromY) {
  return {{x, y}, {fromX, fromY}};
}
TouchFinger still(double x, double y) {
  return finger(x, y, x, y);
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  TouchGesture last;  // what the last step reads
};

// Each case starts a fresh reader, and out keeps the result of its last End or LongPressDue. A
// press that moves 4 and 3 pixels is still a tap, but one that wandered 20 pixels is nothing even
// though it ended where it started. Rising 70 with 10 sideways is a swipe up, rising only 50 is
// too short, and rising 80 with 100 sideways is nothing.
TEST(TouchReader, GesturesFromTouchSequences) {
  using S = Step;
  const std::vector<Case> cases = {
      {"tap",
       {{S::Begin, {still(100, 100)}, 0}, {S::End, {still(104, 103)}, 120}},
       TouchGesture::Tap},
      {"tap that wandered is nothing",
       {{S::Begin, {still(100, 100)}, 0},
        {S::Update, {finger(120, 100, 100, 100)}},
        {S::End, {finger(100, 100, 100, 100)}, 200}},
       TouchGesture::None},
      {"held press",
       {{S::Begin, {still(50, 60)}, 0}, {S::LongPressDue, {}, 500}},
       TouchGesture::LongPress},
      {"release after a long press clicks no more",
       {{S::Begin, {still(50, 60)}, 0}, {S::LongPressDue, {}, 500}, {S::End, {still(50, 60)}, 700}},
       TouchGesture::None},
      {"a moved press is no long press",
       {{S::Begin, {still(50, 60)}, 0},
        {S::Update, {finger(50, 20, 50, 60)}},
        {S::LongPressDue, {}, 500}},
       TouchGesture::None},
      {"two fingers tapped",
       {{S::Begin, {still(10, 10), still(90, 10)}, 0}, {S::End, {still(10, 10)}, 200}},
       TouchGesture::TwoFingerTap},
      {"second finger joins a press",
       {{S::Begin, {still(10, 10)}, 0},
        {S::Update, {still(10, 10), still(90, 10)}},
        {S::End, {still(10, 10)}, 300}},
       TouchGesture::TwoFingerTap},
      {"two fingers held too long",
       {{S::Begin, {still(10, 10), still(90, 10)}, 0}, {S::End, {still(10, 10)}, 600}},
       TouchGesture::None},
      {"two fingers that moved",
       {{S::Begin, {still(10, 10), still(90, 10)}, 0},
        {S::Update, {still(10, 10), finger(90, 40, 90, 10)}},
        {S::End, {still(10, 10)}, 100}},
       TouchGesture::None},
      {"swipe up",
       {{S::Begin, {still(200, 300)}, 0},
        {S::Update, {finger(210, 230, 200, 300)}},
        {S::End, {finger(210, 230, 200, 300)}, 250}},
       TouchGesture::SwipeUp},
      {"swipe too short",
       {{S::Begin, {still(200, 300)}, 0},
        {S::Update, {finger(200, 250, 200, 300)}},
        {S::End, {finger(200, 250, 200, 300)}, 250}},
       TouchGesture::None},
      {"swipe more sideways than up",
       {{S::Begin, {still(200, 300)}, 0},
        {S::Update, {finger(300, 220, 200, 300)}},
        {S::End, {finger(300, 220, 200, 300)}, 250}},
       TouchGesture::None},
      {"swipe down",
       {{S::Begin, {still(200, 100)}, 0},
        {S::Update, {finger(200, 300, 200, 100)}},
        {S::End, {finger(200, 300, 200, 100)}, 250}},
       TouchGesture::None},
  };
  for (const Case& c : cases) {
    TouchReader r;
    // A case that ends with neither End nor LongPressDue would read this default outcome.
    TouchOutcome out;
    for (const Step& s : c.steps) {
      switch (s.kind) {
        case Step::Begin:
          r.begin(s.fingers, s.at);
          break;
        case Step::Update:
          r.update(s.fingers);
          break;
        case Step::End:
          out = r.end(s.fingers, s.at);
          break;
        case Step::LongPressDue:
          out = r.longPressDue();
          break;
      }
    }
    EXPECT_EQ(out.gesture, c.last) << c.name;
  }
}

// The ring stays hidden 50 ms after the press, is shown at 100 ms and stands at half at 250 ms.
TEST(TouchReader, ClicksLandWhereTheFingerCameDownAndTheRingFills) {
  TouchReader r;
  const TouchFinger down[] = {still(30, 40)};
  r.begin(down, 1000);
  EXPECT_TRUE(r.mayLongPress());
  EXPECT_FALSE(r.ringShown(1050));  // a quick tap flashes no ring
  EXPECT_TRUE(r.ringShown(1100));
  EXPECT_DOUBLE_EQ(r.ringProgress(1250), 0.5);
  const TouchFinger lifted[] = {finger(35, 44, 30, 40)};
  // The finger moved 5 and 4 pixels and still taps, and the click is placed at (30, 40), where the
  // finger came down.
  const TouchOutcome out = r.end(lifted, 1300);
  EXPECT_EQ(out.gesture, TouchGesture::Tap);
  EXPECT_EQ(out.at.x, 30);
  EXPECT_EQ(out.at.y, 40);
  // Once the finger is lifted, neither a long press nor the ring is possible any more.
  EXPECT_FALSE(r.mayLongPress());
  EXPECT_FALSE(r.ringShown(1400));
}

}  // namespace
}  // namespace torvan
