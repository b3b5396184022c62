#include "platform/gamepad/pad_devices.h"

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace torvan {

namespace {

// The key codes only controllers have: BTN_JOYSTICK to the end of the gamepad block
// (BTN_TRIGGER .. BTN_THUMBR), and BTN_TRIGGER_HAPPY1..40, which pads with more buttons use.
struct CodeRange {
  unsigned first, last;
};
constexpr CodeRange kPadButtons[] = {{0x120, 0x13f}, {0x2c0, 0x2e7}};
// The kernel prints a bitmap as hexadecimal words of its `long`, most significant
// first; the player is built for 64-bit systems only.
constexpr unsigned kWordBits = 64;
// The list is a few kilobytes; anything far beyond is not the list.
constexpr std::size_t kMostListBytes = 1 << 20;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Splits at blanks; calls `f` with each word, last to first when `backwards`.
template <typename F>
void eachWord(std::string_view s, bool backwards, F f) {
  if (backwards) {
    std::size_t end = s.size();
    while (end > 0) {
      while (end > 0 && s[end - 1] == ' ') --end;
      std::size_t begin = end;
      while (begin > 0 && s[begin - 1] != ' ') --begin;
      if (begin < end) f(s.substr(begin, end - begin));
      end = begin;
    }
    return;
  }
  std::size_t begin = 0;
  while (begin < s.size()) {
    while (begin < s.size() && s[begin] == ' ') ++begin;
    std::size_t end = begin;
    while (end < s.size() && s[end] != ' ') ++end;
    if (begin < end) f(s.substr(begin, end - begin));
    begin = end;
  }
}

// The word's value, or false for a word that is not hexadecimal of at most 64 bits.
bool hexWord(std::string_view w, std::uint64_t& value) {
  if (w.empty() || w.size() > 16) return false;
  value = 0;
  for (char c : w) {
    unsigned d;
    if (c >= '0' && c <= '9')
      d = unsigned(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = unsigned(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = unsigned(c - 'A' + 10);
    else
      return false;
    value = value << 4 | d;
  }
  return true;
}

bool keysHoldAPadButton(std::string_view bitmap) {
  bool found = false;
  unsigned word = 0;  // counted from the least significant, the last printed
  eachWord(bitmap, true, [&](std::string_view w) {
    std::uint64_t bits;
    if (found || !hexWord(w, bits)) return;
    for (const CodeRange& range : kPadButtons)
      for (unsigned code = range.first; code <= range.last; ++code)
        if (code / kWordBits == word && (bits >> (code % kWordBits) & 1)) found = true;
    ++word;
  });
  return found;
}

bool handlersHoldAJoystick(std::string_view handlers) {
  bool found = false;
  eachWord(handlers, false, [&](std::string_view w) {
    if (w.size() > 2 && w.substr(0, 2) == "js" &&
        w.find_first_not_of("0123456789", 2) == std::string_view::npos)
      found = true;
  });
  return found;
}

}  // namespace

bool deviceListHasAPad(std::string_view devices) {
  while (!devices.empty()) {
    const std::size_t eol = devices.find('\n');
    const std::string_view line = trimmed(devices.substr(0, eol));
    devices.remove_prefix(eol == std::string_view::npos ? devices.size() : eol + 1);
    if (line.substr(0, 7) == "B: KEY=" && keysHoldAPadButton(line.substr(7))) return true;
    if (line.substr(0, 12) == "H: Handlers=" && handlersHoldAJoystick(line.substr(12))) return true;
  }
  return false;
}

bool padMayBePlugged() {
  if (void* sdl = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD)) {
    dlclose(sdl);
    return true;
  }
  std::ifstream in("/proc/bus/input/devices", std::ios::binary);
  if (!in) return true;
  std::string text;
  char chunk[4096];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    text.append(chunk, std::size_t(in.gcount()));
    if (text.size() > kMostListBytes) return true;
  }
  return deviceListHasAPad(text);
}

}  // namespace torvan
