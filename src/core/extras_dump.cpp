#include "core/extras_dump.h"

#include <QJsonArray>

#include "base/sjis.h"
#include "core/engine.h"

namespace torvan {

namespace {

QString text(std::string_view sjis) {
  return QString::fromStdString(sjisToUtf8(sjis));
}

template <class Array>
QJsonArray numbers(const Array& a) {
  QJsonArray out;
  for (auto v : a) out.append(qint64(v));
  return out;
}

// A playlist up to its first 0.
QJsonArray playlist(const std::array<std::int32_t, 50>& list) {
  QJsonArray out;
  for (std::int32_t v : list) {
    if (v == 0) break;
    out.append(qint64(v));
  }
  return out;
}

QJsonObject recollectionObject(const Engine& e) {
  const RecollectionState& r = e.extras.recollection;
  QJsonObject o;
  o["open"] = r.open;
  o["tab"] = r.tab;
  o["subTabs"] = numbers(r.subTab);
  o["secondRows"] = numbers(r.secondRow);
  o["slot"] = r.slot;
  o["selected"] = r.selected;
  o["selectedEntry"] = r.selectedEntry;
  o["positions"] = numbers(r.positions);
  QJsonArray slotArray;
  for (int k = 0; k < Playlists::kSlots; ++k) {
    QJsonObject s;
    s["name"] = text(fieldString(e.playlists.names[std::size_t(k)]));
    s["entries"] = playlist(e.playlists.entries[std::size_t(k)]);
    slotArray.append(s);
  }
  o["slots"] = slotArray;
  o["playing"] = playlist(r.playing);
  o["playingPos"] = r.playingPos;
  o["dragging"] = r.dragging;
  o["previewLines"] = qint64(r.previewLines.size());
  o["previewShown"] = !r.preview.empty();
  o["returnScenario"] = text(r.returnPoint.scenario);
  o["returnPc"] = r.returnPoint.pc;
  return o;
}

QJsonObject viewerObject(const Engine& e) {
  const ViewerState& v = e.extras.viewer;
  QJsonObject o;
  o["open"] = v.open;
  o["block"] = text(v.name);
  o["type"] = v.block.type;
  o["page"] = v.page;
  o["pages"] = qint64(v.block.pages.size());
  o["hovered"] = v.hovered;
  QJsonArray states;
  if (v.open && static_cast<std::size_t>(v.page) < v.states.size())
    states = numbers(v.states[std::size_t(v.page)]);
  o["states"] = states;
  o["seen"] = v.seen;
  o["total"] = v.total;
  o["playing"] = v.playing;
  o["fullScreen"] = v.fullScreen;
  o["fullPicture"] =
      v.fullScreen && v.fullIndex < v.fullPictures.size() ? text(v.fullPictures[v.fullIndex]) : "";
  return o;
}

QJsonObject treeObject(const Engine& e) {
  const TreeState& t = e.extras.tree;
  QJsonObject o;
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

QJsonObject extrasObject(const Engine& e) {
  QJsonObject o;
  o["origin"] = e.run.origin;
  o["sceneSkipShown"] = e.extras.menu.sceneSkip;
  o["endReplayShown"] = e.extras.menu.endReplay;
  o["recollection"] = recollectionObject(e);
  o["viewer"] = viewerObject(e);
  o["tree"] = treeObject(e);
  return o;
}

}  // namespace torvan
