// The engine parameters in SYS that the engine itself reads or writes, by name. Scripts
// see them only as numbers; everything else in the bank is the script's own.
#pragma once

namespace torvan {

// The meaningful engine parameters in SYS.
namespace sys {
constexpr int kMenuLevel = 0;
// 0 save and load, 1 load only, 2 and 3 neither (3 is the title screen's).
constexpr int kHighestMenuLevel = 3;
// The music the script asked for last (0 none); the panic screen puts it back.
constexpr int kMusicRequested = 3;
constexpr int kMusicPlaying = 5;
// How dark the scene behind full-screen text is: it keeps S008 * 16 / 256 of its light.
constexpr int kFullScreenDarkness = 8;
// What a redraw does to a page of full-screen text: 0 clears it, 1 draws it again.
constexpr int kFullScreenRedraw = 9;
// Kept with each page of the page history.
constexpr int kPageHistoryValue = 23;
// The read mark of the text on the page when that text had been read before, -1 when it
// is new: saved with the page, so a load knows the read state of the page it brings back.
constexpr int kPageReadMark = 25;
constexpr int kAutoSpeed = 26;
constexpr int kLastAutoSpeed = 27;
constexpr int kWindowAllowed = 28;
constexpr int kDatePanel = 50;
constexpr int kWindowStyle = 51;
constexpr int kButtonsHidden = 53;
constexpr int kSkipButton = 60;
constexpr int kAutoButton = 61;
constexpr int kBacklogButton = 65;
constexpr int kClearCount = 100;
constexpr int kFullScreenText = 150;
}  // namespace sys

}  // namespace torvan
