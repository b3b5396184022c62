/*
 * Turns the text of an events file into a list of EventCommand values, one for each line that
 * still has words once everything from '#' on is cut off. parseEventScript splits the text at
 * newlines and each line into blank-separated words. It looks the first word up in kVerbs and
 * checks the remaining words for that kind. A "dialog" line is split again by quotedWords so that
 * a quoted caption stays whole. The first bad line ends the parse with an Error naming the file
 * and line, and the three tables are also exposed as spans in their own order.
 */
#include "platform/headless/event_script.h"

#include <charconv>
#include <optional>
#include <sstream>

#include "base/file_io.h"

namespace torvan {

namespace {

// Stream extraction splits on any whitespace and gives quotes no meaning, so "a b" comes out as
// two words.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Words, where a double-quoted run (blanks and all) is one word, possibly empty.
std::vector<std::string> quotedWords(std::string_view line, bool& unclosed) {
  std::vector<std::string> out;
  unclosed = false;
  std::size_t i = 0;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    if (blank(line[i])) {
      ++i;
      continue;
    }
    std::string w;
    if (line[i] == '"') {
      // The search starts after the opening quote, so "" gives an empty word; a quote in the
      // middle of a word such as ab"c is copied as part of that word by the else branch.
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        // The words before the open quote are returned, but the caller treats the flag as an error
        // and uses none of them.
        unclosed = true;
        return out;
      }
      w = std::string(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else {
      while (i < line.size() && !blank(line[i])) w += line[i++];
    }
    out.push_back(std::move(w));
  }
  return out;
}

// Joins words [from, to) with single blanks, so tabs or runs of blanks between unquoted words
// collapse to one; from == to gives an empty string.
std::string joined(const std::vector<std::string>& w, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from) out += ' ';
    out += w[i];
  }
  return out;
}

// Succeeds only when the whole string is a base-10 integer: "12" passes, while "12ms", "" and "+5"
// fail; a leading '-' is accepted and an out-of-range value fails.
bool number(const std::string& s, std::int64_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

constexpr EventKey kKeys[] = {
    {"ctrl", Key::Ctrl},   {"shift", Key::Shift},   {"tab", Key::Tab},
    {"enter", Key::Enter}, {"space", Key::Space},   {"backspace", Key::Backspace},
    {"esc", Key::Esc},     {"up", Key::Up},         {"down", Key::Down},
    {"left", Key::Left},   {"right", Key::Right},   {"f2", Key::F2},
    {"f12", Key::F12},     {"pageup", Key::PageUp}, {"pagedown", Key::PageDown},
};

using K = EventCommand::Kind;
constexpr EventVerb kVerbs[] = {
    {"wait", K::Wait},
    {"until-idle", K::UntilIdle},
    {"click", K::Click},
    {"press", K::Press},
    {"release", K::Release},
    {"move", K::Move},
    {"wheel", K::Wheel},
    {"key", K::Key},
    {"answer", K::Answer},
    {"menu", K::Menu},
    {"screenshot", K::Screenshot},
    {"state", K::State},
    {"choose", K::Choose},
    {"quit", K::Quit},
    {"dialog", K::Dialog},
};

using V = EventCommand::DialogVerb;
constexpr DialogVerbWord kDialogVerbs[] = {
    {"press", V::Press},      {"check", V::Check}, {"choose", V::Choose},
    {"set", V::Set},          {"page", V::Page},   {"row", V::Row},
    {"open-row", V::OpenRow}, {"sort", V::Sort},   {"key", V::Key}};

// The name is taken by value so it can be lowercased in place, which lets "Esc" and "ESC" both
// match. A single letter becomes Key::Letter with its uppercase character ("q" gives 'Q'); digits
// and other single characters are refused.
bool keyByName(std::string name, KeyCode& out) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const EventKey& n : kKeys)
    if (name == n.name) {
      out = {n.key, 0};
      return true;
    }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') {
    out = {Key::Letter, static_cast<char>(name[0] - 'a' + 'A')};
    return true;
  }
  return false;
}

// A "dialog" line: the verb after the word and what it takes. Returns what is wrong, if
// anything.
std::optional<std::string> parseDialogLine(std::string_view raw, EventCommand& c) {
  bool unclosed = false;
  std::vector<std::string> q = quotedWords(raw, unclosed);
  // The whole raw line is split again, so q[0] is "dialog" itself and q[1] is the verb.
  if (unclosed) return "a double quote is not closed";
  if (q.size() < 2) {
    std::string known;
    for (const DialogVerbWord& v : kDialogVerbs) known += " " + std::string(v.word);
    return "'dialog' takes a verb:" + known;
  }
  const DialogVerbWord* found = nullptr;
  for (const DialogVerbWord& n : kDialogVerbs)
    if (q[1] == n.word) found = &n;
  if (!found) return "unknown dialog verb '" + q[1] + "'";
  c.dialogVerb = found->verb;
  // For example, dialog check "Full screen" on gives q = {dialog, check, Full screen, on}, so n =
  // 2 and the args are {"Full screen", "on"}.
  const std::size_t n = q.size() - 2;  // words after the verb
  switch (found->verb) {
    case V::Press:
    case V::Page:
    case V::Sort:
      if (n < 1) return "'dialog " + q[1] + "' takes a caption";
      // Every word after the verb is joined into one caption, so dialog press Save game and dialog
      // press "Save game" both give the caption "Save game".
      c.dialogArgs = {joined(q, 2, q.size())};
      break;
    case V::Check:
      if (n < 2 || (q.back() != "on" && q.back() != "off"))
        return "'dialog check' takes a caption and on or off";
      c.dialogArgs = {joined(q, 2, q.size() - 1), q.back()};
      break;
    case V::Choose:
      if (n < 2) return "'dialog choose' takes a group and an item";
      // The words are kept apart here because the group/item and name/value split is left to the
      // dialog driver.
      c.dialogArgs.assign(q.begin() + 2, q.end());
      break;
    case V::Set:
      if (n < 2) return "'dialog set' takes a name and a value";
      c.dialogArgs.assign(q.begin() + 2, q.end());
      break;
    case V::Row:
    case V::OpenRow: {
      std::int64_t row = 0;
      // Only a single integer from 0 to 1000000 is accepted; it is kept as text because dialogArgs
      // holds strings.
      if (n != 1 || !number(q[2], row) || row < 0 || row > 1000000)
        return "'dialog " + q[1] + "' takes a row number from 0";
      c.dialogArgs = {q[2]};
      break;
    }
    case V::Key:
      // Unlike keyByName, these words are matched without case folding, so "Esc" is refused.
      if (n != 1 || (q[2] != "esc" && q[2] != "enter" && q[2] != "up" && q[2] != "down"))
        return "'dialog key' takes esc, enter, up or down";
      c.dialogArgs = {q[2]};
      break;
  }
  return std::nullopt;
}

}  // namespace

// The spans view static tables, so they stay valid for the whole program.
std::span<const EventVerb> eventVerbs() {
  return kVerbs;
}
std::span<const DialogVerbWord> dialogVerbs() {
  return kDialogVerbs;
}
std::span<const EventKey> eventKeys() {
  return kKeys;
}

Result<std::vector<EventCommand>> parseEventScript(std::string_view text, const std::string& file) {
  std::vector<EventCommand> out;
  int lineNo = 0;
  std::size_t pos = 0;
  // Using <= reads a last line that has no newline; text that ends in a newline yields one more
  // empty line, which is then skipped.
  while (pos <= text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    // The cut happens before any further parsing, so a '#' inside a quoted dialog caption or a
    // menu caption also starts a comment.
    if (auto hash = raw.find('#'); hash != std::string_view::npos) raw = raw.substr(0, hash);
    auto w = words(raw);
    if (w.empty()) continue;

    EventCommand c;
    c.line = lineNo;
    auto bad = [&](const std::string& why) {
      return Error{file, "line " + std::to_string(lineNo), why};
    };
    const std::string& verb = w[0];
    // Reads X and Y from w[at] and w[at + 1]; negative numbers pass, and any words after the
    // button are ignored.
    auto point = [&](std::size_t at) -> bool {
      std::int64_t x, y;
      if (w.size() <= at + 1 || !number(w[at], x) || !number(w[at + 1], y)) return false;
      c.at = {static_cast<int>(x), static_cast<int>(y)};
      return true;
    };
    auto button = [&](std::size_t at) -> bool {
      // A missing button word is accepted and leaves the default Left.
      if (w.size() <= at) return true;
      if (w[at] == "left") return c.button = MouseButton::Left, true;
      if (w[at] == "right") return c.button = MouseButton::Right, true;
      return false;
    };

    const EventVerb* known = nullptr;
    for (const EventVerb& v : kVerbs)
      if (verb == v.word) known = &v;
    if (!known) return bad("unknown command '" + verb + "'");
    c.kind = known->kind;

    switch (c.kind) {
      case K::Wait:
      case K::UntilIdle:
        // The 60000 default can only take effect for until-idle, because a wait line with no
        // number is rejected two lines below.
        c.ms = 60000;
        if (w.size() > 1 && (!number(w[1], c.ms) || c.ms < 0))
          return bad("'" + verb + "' takes a number of milliseconds");
        if (c.kind == K::Wait && w.size() < 2) return bad("'wait' takes a number of milliseconds");
        break;
      case K::Click:
      case K::Press:
      case K::Release:
        // For example, "click 10 20 middle" fails in button(3), and "click 10" fails in point(1).
        if (!point(1) || !button(3)) return bad("'" + verb + "' takes X Y [left|right]");
        break;
      case K::Move:
        if (!point(1)) return bad("'move' takes X Y");
        break;
      case K::Wheel:
        if (w.size() < 2 || (w[1] != "up" && w[1] != "down"))
          return bad("'wheel' takes up or down");
        c.wheel = w[1] == "up" ? 1 : -1;
        break;
      case K::Key:
        if (w.size() < 2 || !keyByName(w[1], c.key)) return bad("unknown key name");
        // With no direction word the action stays Both, which presses and releases the key.
        if (w.size() > 2) {
          if (w[2] == "down")
            c.keyAction = EventCommand::KeyAction::Down;
          else if (w[2] == "up")
            c.keyAction = EventCommand::KeyAction::Up;
          else
            return bad("'key' takes down or up after the name");
        }
        break;
      case K::Answer:
        if (w.size() < 2 || (w[1] != "ok" && w[1] != "cancel"))
          return bad("'answer' takes ok or cancel");
        c.answer = w[1] == "ok" ? MessageAnswer::Ok : MessageAnswer::Cancel;
        break;
      case K::Menu: {
        // The caption is taken from the raw line, not from the words, so inner runs of blanks are
        // kept. The first "menu" found is the verb, because only blanks can come before it.
        std::string_view rest = raw.substr(raw.find("menu") + 4);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
          rest.remove_prefix(1);
        // Trailing '\r' is trimmed here for CRLF files; words() already treats '\r' as whitespace.
        while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r'))
          rest.remove_suffix(1);
        if (rest.empty()) return bad("'menu' takes an item caption");
        c.text = std::string(rest);
        break;
      }
      case K::Screenshot:
      case K::State:
        if (w.size() < 2) return bad("'" + verb + "' takes a file name");
        // The file name is a single word, so a name with blanks ends at its first blank.
        c.text = w[1];
        break;
      case K::Choose: {
        std::int64_t n = 0;
        if (w.size() < 2 || !number(w[1], n) || n < 1 || n > 1000)
          return bad("'choose' takes an item number from 1");
        c.choice = static_cast<int>(n);
        break;
      }
      case K::Quit:
        break;
      case K::Dialog:
        // The dialog parser receives the raw line after the comment cut and fills c in place.
        if (auto fault = parseDialogLine(raw, c)) return bad(*fault);
        break;
    }
    out.push_back(std::move(c));
  }
  return out;
}

Result<std::vector<EventCommand>> readEventScript(const std::string& path) {
  // The file is read with a limit of 64 MiB, and any read error is returned unchanged.
  auto data = readFile(path, 64u << 20);
  if (!data) return data.error();
  return parseEventScript(
      std::string_view(reinterpret_cast<const char*>(data->data()), data->size()), path);
}

}  // namespace torvan
