/*
 * Turns the open dialog into a JSON object for the state dump. dialogJson writes the dialog's
 * kind, caption, shown page and page list, then keys each control's object by its name.
 * controlJson builds that object: kind, enabled and visible, plus a "value" whose form depends on
 * the control kind, with extra fields for choices and lists. The two helpers above it turn string
 * lists and selected items into JSON.
 */
#include "core/dialog_dump.h"

#include <cstdio>

#include "dialogs/dialog.h"

namespace torvan {

namespace {

// Each string goes into a JSON array in the same order; an empty vector gives an empty array.
Json texts(const std::vector<std::string>& cells) {
  Json out = Json::array();
  for (const std::string& c : cells) out.push_back(c);
  return out;
}

// An item's caption by index, or null for none.
Json item(const Control& c) {
  // For example, a value of -1, or 3 with three items, selects no item and gives null.
  if (c.value < 0 || c.value >= int(c.items.size())) return nullptr;
  return c.items[std::size_t(c.value)];
}

Json controlJson(const Control& c) {
  Json o = Json::object();
  o["kind"] = controlKindName(c.kind);
  o["enabled"] = c.enabled;
  o["visible"] = c.visible;
  switch (c.kind) {
    case ControlKind::Button:
      o["value"] = nullptr;
      break;
    case ControlKind::Check:
      // Any nonzero value counts as checked.
      o["value"] = c.value != 0;
      break;
    case ControlKind::Radio:
    case ControlKind::Combo:
      // "index" keeps the raw value, so an out-of-range index still appears as a number beside a
      // null "value".
      o["value"] = item(c);
      o["index"] = c.value;
      o["items"] = texts(c.items);
      break;
    case ControlKind::Slider:
    case ControlKind::Spin:
      o["value"] = c.value;
      break;
    case ControlKind::Edit:
    case ControlKind::Label:
      o["value"] = c.text;
      break;
    case ControlKind::Swatch: {
      char hex[8];
      // Only the low 24 bits are kept, so 0x12FF8000 gives "#FF8000"; eight bytes hold '#', six
      // digits and the terminator.
      std::snprintf(hex, sizeof hex, "#%06X", unsigned(c.value) & 0xFFFFFFu);
      o["value"] = hex;
      break;
    }
    case ControlKind::List: {
      Json rows = Json::array();
      // Each row becomes an array of its cell texts. The column captions come from items, and
      // "value" is the selected row's index.
      for (const auto& r : c.rows) rows.push_back(texts(r));
      o["columns"] = texts(c.items);
      o["rows"] = rows;
      o["value"] = c.value;
      o["sortColumn"] = c.sortColumn;
      o["sortAscending"] = c.sortAscending;
      break;
    }
    case ControlKind::Picture:
      // The size tells a picture from none; the pixels are the screenshot's business.
      o["value"] =
          c.picture.empty()
              ? Json(nullptr)
              : Json(std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height));
      break;
  }
  return o;
}

}  // namespace

Json dialogJson(const Dialog* d) {
  if (!d) return nullptr;
  Json o = Json::object();
  o["kind"] = d->kind();
  o["caption"] = d->caption();
  const auto& pages = d->pages();
  // A page index outside the page list gives null, while "pages" still lists every page.
  o["page"] = d->page() >= 0 && d->page() < int(pages.size()) ? Json(pages[std::size_t(d->page())])
                                                              : nullptr;
  o["pages"] = texts(pages);
  Json controls = Json::object();
  // A later control with the same name replaces an earlier one in the object.
  for (const Control& c : d->controls()) controls[c.name] = controlJson(c);
  o["controls"] = controls;
  return o;
}

}  // namespace torvan
