/*
 * Builds the extras part of the state dump. extrasObject writes the run's origin and two menu
 * flags, then one object each for the recollection screen, the gallery viewer and the selection
 * tree. All of these are read from the engine's extras, and the recollection also reads the
 * playlists. Strings kept in Shift-JIS pass through text to become UTF-8. Number arrays pass
 * through numbers, and playlists end at their first zero. Nothing in the engine is changed.
 */
#include "core/extras_dump.h"

#include "base/sjis.h"
#include "core/engine.h"

namespace torvan {

namespace {

// The engine keeps these names in Shift-JIS, while the dump is UTF-8.
std::string text(std::string_view sjis) {
  return sjisToUtf8(sjis);
}

// Widens each element to a 64-bit integer, in order, for any iterable of integers.
template <class Array>
Json numbers(const Array& a) {
  Json out = Json::array();
  for (auto v : a) out.push_back(std::int64_t(v));
  return out;
}

// A playlist up to its first 0.
Json playlist(const std::array<std::int32_t, 50>& list) {
  // A zero ends the list: {5, 9, 0, 7, …} gives [5, 9]. A list with no zero gives all 50 entries.
  Json out = Json::array();
  for (std::int32_t v : list) {
    if (v == 0) break;
    out.push_back(std::int64_t(v));
  }
  return out;
}

Json recollectionObject(const Engine& e) {
  const RecollectionState& r = e.extras.recollection;
  Json o = Json::object();
  o["open"] = r.open;
  o["tab"] = r.tab;
  o["subTabs"] = numbers(r.subTab);
  o["secondRows"] = numbers(r.secondRow);
  o["slot"] = r.slot;
  o["selected"] = r.selected;
  o["selectedEntry"] = r.selectedEntry;
  o["positions"] = numbers(r.positions);
  Json slotArray = Json::array();
  // One object per playlist slot, with its name read through fieldString before conversion.
  for (int k = 0; k < Playlists::kSlots; ++k) {
    Json s = Json::object();
    s["name"] = text(fieldString(e.playlists.names[std::size_t(k)]));
    s["entries"] = playlist(e.playlists.entries[std::size_t(k)]);
    slotArray.push_back(s);
  }
  o["slots"] = slotArray;
  o["playing"] = playlist(r.playing);
  o["playingPos"] = r.playingPos;
  o["dragging"] = r.dragging;
  // Only the number of preview lines is dumped, not their text.
  o["previewLines"] = std::int64_t(r.previewLines.size());
  o["previewShown"] = !r.preview.empty();
  o["returnScenario"] = text(r.returnPoint.scenario);
  o["returnPc"] = r.returnPoint.pc;
  return o;
}

Json viewerObject(const Engine& e) {
  const ViewerState& v = e.extras.viewer;
  Json o = Json::object();
  o["open"] = v.open;
  o["block"] = text(v.name);
  o["type"] = v.block.type;
  o["page"] = v.page;
  o["pages"] = std::int64_t(v.block.pages.size());
  o["hovered"] = v.hovered;
  Json states = Json::array();
  // Only the shown page's states are written, and only while the viewer is open. Casting to size_t
  // turns a negative page into an out-of-range one, so it gives an empty array.
  if (v.open && static_cast<std::size_t>(v.page) < v.states.size())
    states = numbers(v.states[std::size_t(v.page)]);
  o["states"] = states;
  o["seen"] = v.seen;
  o["total"] = v.total;
  o["playing"] = v.playing;
  o["fullScreen"] = v.fullScreen;
  // An empty string unless the viewer is full screen and the index falls within the picture list.
  o["fullPicture"] =
      v.fullScreen && v.fullIndex < v.fullPictures.size() ? text(v.fullPictures[v.fullIndex]) : "";
  return o;
}

Json treeObject(const Engine& e) {
  const TreeState& t = e.extras.tree;
  Json o = Json::object();
  o["number"] = t.number;
  o["top"] = numbers(t.top);
  o["branch"] = t.branch;
  o["sub"] = numbers(t.sub);
  o["subOffset"] = t.subOffset;
  o["hoveredRow"] = t.hoveredRow;
  o["hoveredSub"] = t.hoveredSub;
  o["target"] = text(t.target);
  return o;
}

}  // namespace

Json extrasObject(const Engine& e) {
  Json o = Json::object();
  o["origin"] = e.run.origin;
  o["sceneSkipShown"] = e.extras.menu.sceneSkip;
  o["endReplayShown"] = e.extras.menu.endReplay;
  o["recollection"] = recollectionObject(e);
  o["viewer"] = viewerObject(e);
  o["tree"] = treeObject(e);
  return o;
}

}  // namespace torvan
