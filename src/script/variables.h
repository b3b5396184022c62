// The variable banks scripts read and write, and the player's global flag areas.
// Bit flag n is bit (n & 7) of byte (n >> 3).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "graphics/scene.h"

namespace torvan {

template <std::size_t Bytes>
struct FlagBank {
  std::array<std::uint8_t, Bytes> bytes{};

  static constexpr std::size_t bits() { return Bytes * 8; }
  bool get(std::size_t n) const { return n < bits() && (bytes[n >> 3] >> (n & 7)) & 1; }
  void set(std::size_t n, bool on) {
    if (n >= bits()) return;
    if (on)
      bytes[n >> 3] = std::uint8_t(bytes[n >> 3] | (1u << (n & 7)));
    else
      bytes[n >> 3] = std::uint8_t(bytes[n >> 3] & ~(1u << (n & 7)));
  }
  void clear() { bytes.fill(0); }
};

struct Variables {
  static constexpr int kStringCount = 10;
  static constexpr int kStringBytes = 32;

  FlagBank<128> flg;  // F000.. per save
  FlagBank<128> evr;  // E000.. global
  FlagBank<1250> t;   // T0000.. per save
  std::array<std::int32_t, 1000> val{};
  std::array<std::int32_t, 200> sys{};
  std::array<std::int32_t, 10> g{};
  FlagBank<256> pictureSeen;    // 2000 used
  FlagBank<256> sceneUnlocked;  // 2000 used
  FlagBank<10240> readMarks;    // bits 0..80000 used
  std::array<std::uint8_t, 1024> reserved{};
  // NUL-terminated Shift-JIS, 32 bytes each.
  std::array<std::array<char, kStringBytes>, kStringCount> strings{};

  std::string string(int i) const;
  // Stores at most 31 bytes, cutting before a split two-byte character.
  void setString(int i, std::string_view sjis);
};

// The meaningful engine parameters in SYS.
namespace sys {
constexpr int kMenuLevel = 0;
// The music track the script asked for (S005 is the one that plays).
constexpr int kMusicRequested = 3;
// 0 save and load, 1 load only, 2 and 3 neither (3 is the title screen's).
constexpr int kHighestMenuLevel = 3;
constexpr int kMusicPlaying = 5;
// Behind full-screen text: how dark the scene is (sixteenths), and whether the page is
// drawn again (1) or cleared (0) when the frame is composed.
constexpr int kTextDarkness = 8;
constexpr int kPageRedrawn = 9;
// The tone filter over the scene (graphics/scene.h: Tone) and its level.
constexpr int kTone = 11;
constexpr int kToneLevel = 13;
// A second parts picture waits in the work surface.
constexpr int kSecondParts = 15;
constexpr int kFadeSteps = 16;      // the checkered fade's steps
constexpr int kTransitionCut = 19;  // a click cut the last transition short
constexpr int kIrisX = 20;          // the iris transition's centre
constexpr int kIrisY = 21;
constexpr int kSpritesSwapped = 24;  // two or four sprites overlap the other way
// The read mark of the text on the page when that text had been read before, -1 when it
// is new: saved with the page, so a load knows the read state of the page it brings back.
constexpr int kPageReadMark = 25;
constexpr int kAutoSpeed = 26;
constexpr int kMovieCut = 40;  // a click ended the last movie
constexpr int kLastAutoSpeed = 27;
constexpr int kWindowAllowed = 28;
constexpr int kDatePanel = 50;
constexpr int kWindowStyle = 51;
// Sprite changes take the window away for their transition: while this is not 0, a
// sprite change sets 2, and the redraw then shows the bare scene before its transition
// and sets 1 again.
constexpr int kWindowOverChange = 55;
constexpr int kButtonsHidden = 53;
constexpr int kSkipButton = 60;
constexpr int kAutoButton = 61;
constexpr int kBacklogButton = 65;
// S080 to S089: the sprites' centre columns (graphics/scene.h: SpritePlaces).
constexpr int kSpriteCentres = 80;
constexpr int kClearCount = 100;
constexpr int kFullScreenText = 150;
}  // namespace sys

// What the scene's variables ask of the graphics.
inline SpritePlaces spritePlaces(const Variables& v) {
  SpritePlaces p;
  for (std::size_t i = 0; i < p.centres.size(); ++i) p.centres[i] = v.sys[sys::kSpriteCentres + i];
  p.swapped = v.sys[sys::kSpritesSwapped] != 0;
  return p;
}
inline Tone sceneTone(const Variables& v) {
  return Tone{v.sys[sys::kTone], v.sys[sys::kToneLevel]};
}

// Global flags the engine itself sets or reads.
namespace evr {
constexpr int kGameCleared = 999;  // set by "gameclr"; lets a click stop the credits
}  // namespace evr

}  // namespace torvan
