// Named screen effects read from the data scenario "effect": flashes, colour washes,
// negatives and window shakes, played entry by entry on the frame clock.
//
// "effect" data scenario: Shift-JIS lines, each ended by a 0 byte. Every line is
// upper-cased before it is read and empty lines are skipped. Fields are separated by
// commas and counted from 0; numbers are decimal.
//
//   ":NAME"        starts the section of effect NAME; it runs to the next line that
//                  starts with ":" or to the end of the data
//   F line         pairs code,ms at fields 0/1, 2/3, ... 198/199; the list ends at an
//                  empty field or at a code that does not start with "F":
//                    "F"      the frame (the back buffer) is shown
//                    "Frgb"   the window is filled with colour r, g, b
//                    "Frgbl"  the frame is washed with the colour at level l (of 256)
//                  a colour or level character is a digit or A..F in sixteenths, or
//                  "G" for 255; anything else is 0
//   N line         "N", then durations at fields 1 .. 99: the negative of the frame,
//                  then the frame, alternately
//   S line         "S", the duration at field 1, then pairs x,y at fields 2/3 .. 198/199:
//                  the window moved by (x, y) from where it stood
//   anything else  nothing
//
// A section gives at most 200 entries. Codes of other lengths, entries past 200,
// durations outside 0 .. 10 s and window moves beyond a screen's size are faults: the
// entry is left out or its value held at the edge, and the fault is reported.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

class Host;
struct SequenceState;
struct Surfaces;

enum class EffectKind : std::uint8_t {
  MoveWindow = 1,  // x, y
  ShowFrame = 2,
  Fill = 3,  // colour
  Wash = 4,  // colour, level
  Negative = 5,
};

struct EffectEntry {
  EffectKind kind = EffectKind::ShowFrame;
  int ms = 0;
  int x = 0, y = 0;
  std::array<std::uint8_t, 3> bgr{};
  int level = 0;
  bool operator==(const EffectEntry&) const = default;
};

inline constexpr std::size_t kMaxEffectEntries = 200;
inline constexpr int kMaxEffectEntryMs = 10000;

struct EffectSequence {
  bool found = false;  // the section exists
  std::vector<EffectEntry> entries;
  std::vector<std::string> faults;  // one line each
};

// The section of effect `name` (compared upper-cased) in the "effect" data.
EffectSequence readEffectSequence(std::span<const std::uint8_t> data, std::string_view name);

// Shows the entries in order, each for its duration (late entries are still shown),
// then the back buffer again with the window back in its place. The busy flag is held
// meanwhile; a closing game stops at the next entry.
void playEffectSequence(Host& host, Surfaces& s, SequenceState& run,
                        std::span<const EffectEntry> entries);

// The "effect" command: reads the section from the data, reports its faults and plays
// it. A name without a section shows nothing and leaves the window where it is.
void PlayEffect(Host& host, Surfaces& s, SequenceState& run,
                std::span<const std::uint8_t> effectData, std::string_view name);

}  // namespace torvan
