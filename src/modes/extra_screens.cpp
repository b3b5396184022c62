/*
 * Reads the data scenarios behind the extra screens at start-up, keeps the picture-seen flags in
 * line with the "VIEW_1" numbering, and drops state held for screens the story has left.
 * loadExtraScreenData fills galleryPictures, trees and recollectionList once. markPictureSeen and
 * shareSeenWithRepeats number their flags by galleryPictures, so they work from that list as it
 * was loaded.
 */
#include "modes/extra_screens.h"

#include <unordered_map>

#include "archive/archive_index.h"
#include "base/log.h"
#include "core/engine.h"
#include "modes/view_data.h"
#include "script/choices.h"
#include "script/interpreter.h"

namespace torvan {

namespace {

bool haveScenario(const Engine& e, std::string_view name) {
  return FindEntry(e.archives.script[1], name) >= 0 || FindEntry(e.archives.script[0], name) >= 0;
}

// The data scenario `name` in the auxiliary buffer, or nothing when the game has none:
// a game need not have every extra screen.
std::span<const std::uint8_t> dataScenario(Engine& e, std::string_view name) {
  // A scenario that no script archive holds, a failed load and an empty scenario all give an empty
  // span, and the caller then skips that screen's data.
  if (!haveScenario(e, name) || !LoadScenario(e, name, ScenarioTarget::Auxiliary)) return {};
  return auxiliaryData(e);
}

void warnAll(std::string_view scenario, const std::vector<std::string>& faults) {
  for (const std::string& f : faults) warn("\"" + std::string(scenario) + "\" " + f);
}

}  // namespace

void releaseClosedScreens(Engine& e) {
  ExtraScreens& x = e.extras;
  const std::int32_t choice = e.run.choiceState;
  // The tree's state is reset only when its number is not negative and the tree is not the choice
  // in progress.
  if (choice != kSelectionTree && x.tree.number >= 0) x.tree = TreeState{};
  // The choice window and the tree draw their highlighted rows from this copy.
  if (choice != kChoiceWindow && choice != kSelectionTree) e.surfaces.spare = Surface{};
  if (!x.recollection.open) x.recollection.releasePictures();
  if (!x.viewer.open) x.viewer.releasePictures();
}

void ExtraScreens::markPictureSeen(std::string_view name, Variables& vars) const {
  for (const int place : picturePlaces(galleryPictures, name))
    vars.pictureSeen.set(static_cast<std::size_t>(place), true);
}

void ExtraScreens::shareSeenWithRepeats(Variables& vars) const {
  std::unordered_map<std::string_view, std::size_t> firstPlace;
  for (std::size_t i = 0; i < galleryPictures.size(); ++i) {
    // try_emplace keeps the first index for a name, so for the list [a, b, a] place 2 is set when
    // place 0 is set. Flags are only set here, never cleared.
    const auto [at, isNew] = firstPlace.try_emplace(galleryPictures[i], i);
    if (!isNew && vars.pictureSeen.get(at->second)) vars.pictureSeen.set(i, true);
  }
}

void loadExtraScreenData(Engine& e) {
  ExtraScreens& x = e.extras;
  if (auto data = dataScenario(e, "view"); !data.empty()) {
    ViewRead read = readViewBlock(data, "VIEW_1");
    warnAll("view", read.faults);
    x.galleryPictures = galleryPictureList(read.block);
    if (read.block.pictureOrder.size() > kMaxGalleryPictures)
      warn("\"view\" VIEW_1 lists " + std::to_string(read.block.pictureOrder.size()) +
           " pictures; only the first " + std::to_string(kMaxGalleryPictures) + " can be seen");
  }
  if (auto data = dataScenario(e, "seltree"); !data.empty()) {
    SelectionTreesRead read = readSelectionTrees(data);
    warnAll("seltree", read.faults);
    x.trees = std::move(read.trees);
  }
  if (auto data = dataScenario(e, "sys_flashbak"); !data.empty()) {
    RecollectionListRead read = readRecollectionList(data);
    warnAll("sys_flashbak", read.faults);
    x.recollectionList = std::move(read.list);
  }
}

}  // namespace torvan
