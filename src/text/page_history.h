// The page history behind the scene rewind: the last 20 committed pages, each with its
// text, the scene it was read over, two engine parameters and the voices started on it.
//
// Page k is kept in slot k mod 20. The arrays are the blocks saves keep, in their order
// there and with their sizes:
//   pages       20 x 2000 bytes  the text grid's characters (20 rows x 100)
//   sys23       20 x int32       S023 at the commit
//   pictures    20 x 128 bytes   the scene picture name, "," and the sprite
//                                specification; NUL-terminated
//   voiceLists  20 x 256 bytes   each voice started on the page and a blank; NUL-terminated
//   textModes   20 x int32       S150 at the commit (0 window, 1 full-screen text)
// and the page counter. The voice list of the page being read is not saved.
#pragma once

#include <array>
#include <cstdint>

#include "text/text_page.h"

namespace torvan {

struct PageHistory {
  static constexpr int kSlots = 20;
  static constexpr std::size_t kPictureBytes = 128;
  static constexpr std::size_t kVoiceBytes = 256;
  using Grid = TextPage::Grid;

  // Pages committed since the game started.
  std::int32_t counter = 0;
  std::array<Grid, kSlots> pages{};
  std::array<std::int32_t, kSlots> sys23{};
  std::array<std::array<char, kPictureBytes>, kSlots> pictures{};
  std::array<std::array<char, kVoiceBytes>, kSlots> voiceLists{};
  std::array<std::int32_t, kSlots> textModes{};
  // The voices of the page being read, handed to its slot at the commit.
  std::array<char, kVoiceBytes> voices{};

  void clear() { *this = PageHistory{}; }

  // The slot of the page committed `back` commits ago (1 = the newest), or -1 when that
  // page is not kept.
  int slotBack(int back) const {
    if (back < 1 || back > kSlots || back > counter) return -1;
    return (counter - back) % kSlots;
  }
};

}  // namespace torvan
