/*
 * Turns a Dialog into JSON for the page, plays the page's actions back on it, and copies surface
 * pixels into the RGBA buffer a canvas takes. controlJson writes every field of a control, adding
 * rows and sort state only for a List and only the size of a Picture; dialogPageJson wraps these
 * controls with the dialog's pages, boxes and revision. applyPageAction reads the "do" verb,
 * checks the control's index and, for some verbs, its kind, then hands the action to the matching
 * Dialog method and returns that method's result.
 */
#include "platform/web/dialog_page.h"

#include <algorithm>
#include <string_view>

#include "base/surface.h"
#include "dialogs/dialog.h"

namespace torvan {

namespace {

// Left and any value outside the three named ones give "left".
const char* alignName(Align a) {
  switch (a) {
    case Align::Centre:
      return "centre";
    case Align::Right:
      return "right";
    case Align::Left:
      break;
  }
  return "left";
}

Json controlJson(const Control& c) {
  Json o = Json::object();
  o["name"] = c.name;
  o["kind"] = controlKindName(c.kind);
  o["caption"] = c.caption;
  o["tip"] = c.tip;
  o["box"] = c.box;
  o["row"] = c.row;
  o["column"] = c.column;
  o["rowSpan"] = c.rowSpan;
  o["columnSpan"] = c.columnSpan;
  o["align"] = alignName(c.align);
  o["width"] = c.width;
  o["height"] = c.height;
  o["items"] = c.items;
  o["itemColumns"] = c.itemColumns;
  o["minimum"] = c.minimum;
  o["maximum"] = c.maximum;
  o["vertical"] = c.vertical;
  o["step"] = c.step;
  o["value"] = c.value;
  o["text"] = c.text;
  o["enabled"] = c.enabled;
  o["visible"] = c.visible;
  if (c.kind == ControlKind::List) {
    o["rows"] = c.rows;
    // -1 when no sort is shown, so the page marks no column.
    o["sortColumn"] = c.sortShown ? c.sortColumn : -1;
    o["sortAscending"] = c.sortAscending;
  }
  if (c.kind == ControlKind::Picture)
    o["picture"] = {{"width", c.picture.width}, {"height", c.picture.height}};
  return o;
}

bool dialogKey(std::string_view name, DialogKey& out) {
  // Names match exactly and case counts; on no match, out is left as it was.
  constexpr std::pair<std::string_view, DialogKey> kKeys[] = {{"Esc", DialogKey::Esc},
                                                              {"Enter", DialogKey::Enter},
                                                              {"Up", DialogKey::Up},
                                                              {"Down", DialogKey::Down}};
  for (const auto& [n, k] : kKeys)
    if (n == name) {
      out = k;
      return true;
    }
  return false;
}

// A number the action carries, or `fallback` when it has none (or not a whole one).
int number(const Json& action, const char* key, int fallback = 0) {
  auto it = action.find(key);
  if (it == action.end() || !it->is_number_integer()) return fallback;
  const auto v = it->get<std::int64_t>();
  // A whole number beyond int range is clamped, so 5000000000 gives 2147483647; a value such as
  // 2.5, or a string, gives the fallback instead.
  return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

Json dialogPageJson(const Dialog& d) {
  Json o = Json::object();
  o["kind"] = d.kind();
  o["caption"] = d.caption();
  o["revision"] = d.revision();
  o["pages"] = d.pages();
  o["page"] = d.page();
  o["escapeCloses"] = d.escapeCloses;
  o["defaultButton"] = d.defaultButton;
  o["initialFocus"] = d.initialFocus;
  Json boxes = Json::array();
  for (const DialogBox& b : d.boxes())
    boxes.push_back({{"caption", b.caption},
                     {"page", b.page},
                     {"row", b.row},
                     {"column", b.column},
                     {"rowSpan", b.rowSpan},
                     {"columnSpan", b.columnSpan}});
  o["boxes"] = std::move(boxes);
  Json controls = Json::array();
  for (const Control& c : d.controls()) controls.push_back(controlJson(c));
  o["controls"] = std::move(controls);
  return o;
}

bool applyPageAction(Dialog& d, const Json& action) {
  if (!action.is_object()) return false;
  const std::string verb = action.value("do", std::string());
  // A page action with no value asks for page -1, and selectPage decides the result.
  if (verb == "page") return d.selectPage(number(action, "value", -1));
  if (verb == "key") {
    DialogKey k;
    if (!dialogKey(action.value("key", std::string()), k)) return false;
    d.key(k);
    return true;
  }
  const int index = number(action, "control", -1);
  // A missing or out-of-range index is refused before the control list is indexed.
  if (index < 0 || index >= int(d.controls().size())) return false;
  Control& c = d.controls()[std::size_t(index)];
  // Defaults to 0, so a check action without a value unchecks the box.
  const int value = number(action, "value");
  // press, check and choose refuse a control of the wrong kind without calling the dialog; change,
  // select, open and sort leave that test to the Dialog methods.
  if (verb == "press") return c.kind == ControlKind::Button && d.press(c);
  if (verb == "check") return c.kind == ControlKind::Check && d.check(c, value != 0);
  if (verb == "choose") return c.kind == ControlKind::Radio && d.choose(c, value);
  if (verb == "change") return d.change(c, value);
  if (verb == "edit") {
    auto text = action.find("text");
    // A missing or non-string text returns false without calling edit.
    return text != action.end() && text->is_string() && d.edit(c, text->get<std::string>());
  }
  if (verb == "select") return d.selectRow(c, value);
  if (verb == "open") return d.openRow(c, value);
  if (verb == "sort") return d.sortBy(c, value);
  return false;
}

// Clipping to the surface can leave nothing to write, and then neither loop runs. Rows in out are
// indexed by surface coordinates, not area ones, so area (10, 5) is written at out row 5, byte 40.
void surfaceRgba(const Surface& s, Rect area, std::uint8_t* out, int outStride) {
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  const int x1 = std::min(area.x + area.w, s.width), y1 = std::min(area.y + area.h, s.height);
  for (int y = y0; y < y1; ++y) {
    const std::uint8_t* src = s.pixels.data() + std::size_t(y) * std::size_t(s.stride) + x0 * 3;
    std::uint8_t* dst = out + std::size_t(y) * std::size_t(outStride) + x0 * 4;
    for (int x = x0; x < x1; ++x, src += 3, dst += 4) {
      // Surface bytes 10, 20, 30 (blue, green, red) become 30, 20, 10, 255.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      dst[3] = 255;
    }
  }
}

}  // namespace torvan
