// The selection tree: a way of choosing among the story's branches that the story's own
// clicks and pointer drive (through the choice handling), so it hears what the story
// hears.
#include "core/engine.h"
#include "modes/screens.h"
#include "script/choices.h"

namespace torvan {
namespace {

class SelectionTree final : public StoryInputScreen {
 public:
  const char* name() const override { return "selection tree"; }
  std::optional<std::int32_t> choiceState() const override { return kSelectionTree; }
};

}  // namespace

Screen& selectionTreeScreen() {
  static SelectionTree screen;
  return screen;
}

}  // namespace torvan
