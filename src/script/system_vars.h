// The engine parameters in SYS that the engine itself reads or writes, by name. Scripts
// see them only as numbers; everything else in the bank is the script's own.
#pragma once

namespace torvan {

// The meaningful engine parameters in SYS.
namespace sys {
constexpr int kMenuLevel = 0;
// The music track the script asked for (S005 is the one that plays).
constexpr int kMusicRequested = 3;
// The scripts' own flag; the engine only clears it on the way back to the title and out of
// a replayed scene.
constexpr int kReturnCleared = 4;
// 0 save and load, 1 load only, 2 and 3 neither (3 is the title screen's).
constexpr int kHighestMenuLevel = 3;
constexpr int kMusicPlaying = 5;
// The player's names differ from the defaults: voices prefer their "X" variant and "cjmp"
// without an expression branches on it.
constexpr int kNamesChanged = 6;
// How dark the scene behind full-screen text is: it keeps S008 * 16 / 256 of its light.
constexpr int kFullScreenDarkness = 8;
// What a redraw does to a page of full-screen text: 0 clears it, 1 draws it again.
constexpr int kFullScreenRedraw = 9;
// The tone filter over the scene (graphics/scene.h: Tone) and its level.
// The "backto" point: where a save made during a choice resumes (0 when none).
constexpr int kBackTo = 10;
constexpr int kTone = 11;
constexpr int kToneLevel = 13;
// A second parts picture waits in the work surface.
constexpr int kSecondParts = 15;
constexpr int kFadeSteps = 16;      // the checkered fade's steps
constexpr int kTransitionCut = 19;  // a click cut the last transition short
constexpr int kIrisX = 20;          // the iris transition's centre
constexpr int kIrisY = 21;
// Kept with each page of the page history.
constexpr int kPageHistoryValue = 23;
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
// After a load the same value picks the name plate: 1 the first name, 2 the second.
constexpr int kNamePlate = 80;
constexpr int kClearCount = 100;
constexpr int kFullScreenText = 150;
// Choices recorded for the selection tree: 0 off, 1 recording, 2 replaying; how many are
// recorded; where a replay stands.
constexpr int kChoiceRecording = 151;
constexpr int kRecordedChoices = 152;
constexpr int kReplayPosition = 153;
}  // namespace sys

}  // namespace torvan
