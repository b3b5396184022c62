/*
 * Carries out one dialog command from an EventCommand on a Dialog, as the player's clicks and keys
 * would. driveDialog finds the control by caption through lookup, or through bySplit when the
 * caption and the value share the words, and then calls the Dialog's action. The result is Bad
 * when the command names something absent or a value the control cannot hold. It is Refused, with
 * unreachable's reason, when the Dialog turns the action down, and the default result otherwise.
 */
#include "platform/headless/dialog_driver.h"

#include <charconv>

#include "dialogs/dialog.h"

namespace torvan {

namespace {

using Result = DialogDriveResult;
using V = EventCommand::DialogVerb;

Result bad(std::string why) {
  return {Result::Kind::Bad, std::move(why)};
}

std::string quoted(const std::string& s) {
  return "'" + s + "'";
}

std::string join(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) out += (i > from ? " " : "") + w[i];
  return out;
}

// The whole string must be a number: "", "3x" and " 3" fail, while a leading minus is accepted.
bool integer(const std::string& s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Returns the first exact match, case included, or -1.
int indexOf(const std::vector<std::string>& items, const std::string& caption) {
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == caption) return int(i);
  return -1;
}

// Why the player could not reach a control that exists, or empty when they can.
std::string unreachable(const Dialog& d, const Control& c) {
  // Hidden is checked before disabled, and both before the page, so only the first reason shows.
  if (!c.visible) return quoted(c.name) + " is hidden";
  if (!c.enabled) return quoted(c.name) + " is disabled";
  const int page = d.pageOf(c);
  // A negative page means the control is on no page, so it is reachable whatever page is shown.
  if (page >= 0 && page != d.page())
    return quoted(c.name) + " is on the page " + quoted(d.pages()[std::size_t(page)]) +
           ", which is not shown";
  return {};
}

// A control of the wanted kinds by its name, or the reason there is none.
Control* lookup(Dialog& d, const std::string& name, std::initializer_list<ControlKind> kinds,
                std::string& why) {
  Control* c = d.find(name);
  if (!c) {
    why = "the dialog " + quoted(d.caption()) + " has no control " + quoted(name);
    return nullptr;
  }
  for (ControlKind k : kinds)
    if (c->kind == k) return c;
  why = quoted(name) + " is not a control this command works on";
  return nullptr;
}

Result acted(const Dialog& d, const Control& c, bool done) {
  // An action the Dialog performed needs no message. A refused one is explained by unreachable or,
  // failing that, by a generic reason.
  if (done) return {};
  std::string why = unreachable(d, c);
  return {Result::Kind::Refused, why.empty() ? quoted(c.name) + " cannot take that" : why};
}

// "choose" and "set" name a control by caption and then a value, and either may hold
// blanks: try every split of the words, the longest name first.
template <class F>
Result bySplit(Dialog& d, const std::vector<std::string>& w,
               std::initializer_list<ControlKind> kinds, F&& act) {
  std::string why;
  // For example, "Master volume 80" first tries the name "Master volume" with the value "80", then
  // "Master" with "volume 80". The first control of a wanted kind wins, and the value is never
  // empty. With a single word the loop does not run.
  for (std::size_t cut = w.size() - 1; cut >= 1; --cut) {
    std::string ignored;
    if (Control* c = lookup(d, join(w, 0, cut), kinds, ignored))
      return act(*c, join(w, cut, w.size()));
  }
  // No split matched, so the reason reported is the one for the first word alone.
  lookup(d, w[0], kinds, why);
  return bad(why);
}

Result choose(Dialog& d, Control& group, const std::string& item) {
  const int index = indexOf(group.items, item);
  if (index < 0) return bad(quoted(group.name) + " has no item " + quoted(item));
  return acted(d, group, d.choose(group, index));
}

Result set(Dialog& d, Control& c, const std::string& value) {
  int n = 0;
  switch (c.kind) {
    case ControlKind::Edit:
      return acted(d, c, d.edit(c, value));
    case ControlKind::Combo: {
      int index = indexOf(c.items, value);
      // A value that is no item's caption may be an index. For example, "1" picks items[1] unless
      // some item is captioned "1".
      if (index < 0 && integer(value, n) && n >= 0 && n < int(c.items.size())) index = n;
      if (index < 0) return bad(quoted(c.name) + " has no item " + quoted(value));
      return acted(d, c, d.change(c, index));
    }
    default:
      if (!integer(value, n)) return bad(quoted(c.name) + " takes a number, not " + quoted(value));
      // Out of range, the control keeps to its ends, as a spin box does with typed text.
      return acted(d, c, d.change(c, n));
  }
}

}  // namespace

DialogDriveResult driveDialog(Dialog& d, const EventCommand& line) {
  const std::vector<std::string>& a = line.dialogArgs;
  std::string why;
  switch (line.dialogVerb) {
    case V::Press: {
      Control* c = lookup(d, a[0], {ControlKind::Button}, why);
      return c ? acted(d, *c, d.press(*c)) : bad(why);
    }
    case V::Check: {
      Control* c = lookup(d, a[0], {ControlKind::Check}, why);
      // Only "on" checks the box; any other word unchecks it.
      return c ? acted(d, *c, d.check(*c, a[1] == "on")) : bad(why);
    }
    case V::Choose:
      return bySplit(d, a, {ControlKind::Radio},
                     [&](Control& c, const std::string& item) { return choose(d, c, item); });
    case V::Set:
      return bySplit(
          d, a, {ControlKind::Slider, ControlKind::Spin, ControlKind::Combo, ControlKind::Edit},
          [&](Control& c, const std::string& value) { return set(d, c, value); });
    case V::Page: {
      const int page = indexOf(d.pages(), a[0]);
      if (page < 0)
        return bad("the dialog " + quoted(d.caption()) + " has no page " + quoted(a[0]));
      d.selectPage(page);
      return {};
    }
    case V::Row:
    case V::OpenRow:
    case V::Sort: {
      Control* list = d.currentList();
      if (!list) return bad("the dialog " + quoted(d.caption()) + " shows no list");
      if (line.dialogVerb == V::Sort) {
        // A list's items are its column captions, looked up by exact caption.
        const int column = indexOf(list->items, a[0]);
        if (column < 0) return bad("the list has no column " + quoted(a[0]));
        return acted(d, *list, d.sortBy(*list, column));
      }
      int row = 0;
      integer(a[0], row);
      // Rows count from 0, so a list of 3 rows accepts rows 0..2.
      if (row >= int(list->rows.size()))
        return bad("the list has " + std::to_string(list->rows.size()) + " rows; there is no row " +
                   a[0]);
      return acted(d, *list,
                   line.dialogVerb == V::Row ? d.selectRow(*list, row) : d.openRow(*list, row));
    }
    case V::Key: {
      const std::string& k = a[0];
      // Any word other than esc, enter or up is taken as Down, and the key always gives the
      // default result.
      d.key(k == "esc"     ? DialogKey::Esc
            : k == "enter" ? DialogKey::Enter
            : k == "up"    ? DialogKey::Up
                           : DialogKey::Down);
      return {};
    }
  }
  return {};
}

}  // namespace torvan
