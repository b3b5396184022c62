/*
 * Maps the browser's key and code strings onto the engine's keys and characters. Named keys come
 * from a fixed table searched before anything else. Letters come from key when it is a single
 * ASCII letter, and otherwise from a "KeyA" to "KeyZ" code.
 */
#include "platform/web/dom_keys.h"

namespace torvan {

namespace {

struct Named {
  std::string_view key;
  Key game;
};

// key strings are compared exactly; " " is the value the Space key reports.
constexpr Named kNamed[] = {
    {"Control", Key::Ctrl},   {"Shift", Key::Shift},      {"Tab", Key::Tab},
    {"Enter", Key::Enter},    {" ", Key::Space},          {"Backspace", Key::Backspace},
    {"Escape", Key::Esc},     {"ArrowUp", Key::Up},       {"ArrowDown", Key::Down},
    {"ArrowLeft", Key::Left}, {"ArrowRight", Key::Right}, {"F2", Key::F2},
    {"F12", Key::F12},        {"PageUp", Key::PageUp},    {"PageDown", Key::PageDown},
};

bool asciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The letter of a "KeyA".."KeyZ" code, or 0.
char codeLetter(std::string_view code) {
  if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
    return code[3];
  return 0;
}

}  // namespace

// The named table wins, so "Enter" is never read as a letter; key "a" gives Letter 'A', and a
// non-Latin key with code "KeyQ" gives Letter 'Q'.
std::optional<KeyCode> domGameKey(std::string_view key, std::string_view code) {
  for (const Named& n : kNamed)
    if (key == n.key) return KeyCode{n.game};
  if (key.size() == 1 && asciiLetter(key[0])) return KeyCode{Key::Letter, upper(key[0])};
  if (char c = codeLetter(code)) return KeyCode{Key::Letter, c};
  return std::nullopt;
}

char domGameCharacter(std::string_view key, std::string_view code, bool ctrl, bool alt) {
  if (ctrl || alt) return 0;
  if (key == "Enter") return '\r';
  if (key == "Backspace") return '\b';
  if (key == "Escape") return 0x1B;
  if (key == "Tab") return '\t';
  if (key == " ") return ' ';
  // A shifted letter keeps its case, so "A" gives 'A'; only the code fallback below lowercases.
  if (key.size() == 1 && asciiLetter(key[0])) return key[0];
  // Another layout's letter on a Latin key still gives that key's letter, unshifted; a
  // dead key or an input method's key gives nothing until it has typed something.
  const bool typed = !key.empty() && key != "Dead" && key != "Unidentified" && key != "Process";
  // For code "KeyD" this gives 'd'.
  if (char c = codeLetter(code); c && typed) return static_cast<char>(c - 'A' + 'a');
  return 0;
}

bool domActsOnRepeat(std::string_view key) {
  // Only these four keys act on every repeat; any other held key does not.
  return key == "ArrowUp" || key == "ArrowDown" || key == "PageUp" || key == "PageDown";
}

bool domIsFullScreenToggle(std::string_view key, bool alt) {
  return key == "F11" || (key == "Enter" && alt);
}

}  // namespace torvan
