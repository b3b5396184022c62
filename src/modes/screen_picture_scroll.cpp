// A picture panned across the screen (GameMode 7): its command runs the loop and the
// screen takes no input meanwhile but a cut of the sequence, which comes first anyway.
#include "core/engine.h"
#include "modes/screens.h"

namespace torvan {
namespace {

class PictureScroll final : public Screen {
 public:
  const char* name() const override { return "picture scroll"; }
  ScreenLayer layer() const override { return ScreenLayer::Mode; }
  std::optional<std::int32_t> gameMode() const override { return kScreenEffect; }
};

}  // namespace

Screen& pictureScrollScreen() {
  static PictureScroll screen;
  return screen;
}

}  // namespace torvan
