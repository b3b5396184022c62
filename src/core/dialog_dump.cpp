#include "core/dialog_dump.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>

#include "dialogs/dialog.h"

namespace torvan {

namespace {

QString utf8(const std::string& s) {
  return QString::fromStdString(s);
}

QJsonArray texts(const std::vector<std::string>& cells) {
  QJsonArray out;
  for (const std::string& c : cells) out.append(utf8(c));
  return out;
}

const char* kindName(ControlKind k) {
  switch (k) {
    case ControlKind::Button:
      return "button";
    case ControlKind::Check:
      return "check";
    case ControlKind::Radio:
      return "radio";
    case ControlKind::Slider:
      return "slider";
    case ControlKind::Spin:
      return "spin";
    case ControlKind::Combo:
      return "combo";
    case ControlKind::Edit:
      return "edit";
    case ControlKind::Label:
      return "label";
    case ControlKind::Swatch:
      return "swatch";
    case ControlKind::List:
      return "list";
    case ControlKind::Picture:
      return "picture";
  }
  return "";
}

// An item's caption by index, or null for none.
QJsonValue item(const Control& c) {
  if (c.value < 0 || c.value >= int(c.items.size())) return QJsonValue::Null;
  return utf8(c.items[std::size_t(c.value)]);
}

QJsonObject controlJson(const Control& c) {
  QJsonObject o;
  o["kind"] = kindName(c.kind);
  o["enabled"] = c.enabled;
  o["visible"] = c.visible;
  switch (c.kind) {
    case ControlKind::Button:
      o["value"] = QJsonValue::Null;
      break;
    case ControlKind::Check:
      o["value"] = c.value != 0;
      break;
    case ControlKind::Radio:
    case ControlKind::Combo:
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
      o["value"] = utf8(c.text);
      break;
    case ControlKind::Swatch: {
      char hex[8];
      std::snprintf(hex, sizeof hex, "#%06X", unsigned(c.value) & 0xFFFFFFu);
      o["value"] = hex;
      break;
    }
    case ControlKind::List: {
      QJsonArray rows;
      for (const auto& r : c.rows) rows.append(texts(r));
      o["columns"] = texts(c.items);
      o["rows"] = rows;
      o["value"] = c.value;
      o["sortColumn"] = c.sortColumn;
      o["sortAscending"] = c.sortAscending;
      break;
    }
    case ControlKind::Picture:
      // The size tells a picture from none; the pixels are the screenshot's business.
      o["value"] = c.picture.empty() ? QJsonValue(QJsonValue::Null)
                                     : QJsonValue(QString::number(c.picture.width) + "x" +
                                                  QString::number(c.picture.height));
      break;
  }
  return o;
}

}  // namespace

QJsonValue dialogJson(const Dialog* d) {
  if (!d) return QJsonValue::Null;
  QJsonObject o;
  o["kind"] = utf8(d->kind());
  o["caption"] = utf8(d->caption());
  const auto& pages = d->pages();
  o["page"] = d->page() >= 0 && d->page() < int(pages.size())
                  ? QJsonValue(utf8(pages[std::size_t(d->page())]))
                  : QJsonValue::Null;
  o["pages"] = texts(pages);
  QJsonObject controls;
  for (const Control& c : d->controls()) controls[utf8(c.name)] = controlJson(c);
  o["controls"] = controls;
  return o;
}

}  // namespace torvan
