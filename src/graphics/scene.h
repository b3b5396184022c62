// The scene the script builds: background, up to five character sprites from a
// five-slot cache and a tone filter; the commands that draw straight on the window.
// Turning the scene into the frame on screen (window, text, overlays, transition) is
// the frame composer's (frame/compose.h); reading the commands' arguments is the
// script's.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace torvan {

struct Archives;
class Host;
struct SceneLayers;
struct SequenceState;
struct Surface;
struct Surfaces;

// Where the sprites stand: the centre column of each position for one to four sprites
// (one: [0]; two: [1], [2]; three: [3] to [5]; four: [6] to [9]), and whether two or
// four sprites are drawn in the other order (which one overlaps which).
struct SpritePlaces {
  std::array<int, 10> centres{};
  bool swapped = false;
};

// The filter over the composed scene: 1 darker or brighter by level sixteenths, 2
// sepia, 3 grey, 4 turned halfway; anything else none.
struct Tone {
  int kind = 0;
  int level = 0;
};

// A background picture "A…" loaded by name; false (and the old background kept) when
// it cannot be loaded. The name is recorded either way.
bool loadBackground(Surfaces& s, Archives& archives, std::string_view name);
// A plain-colour background "S…": three colour characters (colourComponent) after the S.
void fillBackground(Surfaces& s, std::string_view code);
// Takes every sprite off the scene.
void clearAllSprites(SceneLayers& l);
// The two sides' sprite list ("left,right") the script keeps for a save.
std::string spritesString(const SceneLayers& l);
// A sprite "B…" put at the left or right side (or, with neither, alone in the list);
// returns the sprite list that results, for SetSprites and the script's record.
std::string placeSprite(SceneLayers& l, std::string_view name, bool left, bool right);
// A comma-separated sprite list ("-" keeps a position); loads what the cache lacks and
// returns the transition number the list ends with (1 when it names none, 0 for an
// empty list).
int SetSprites(Surfaces& s, Archives& archives, std::string_view list);

// A colour character of plain-colour backgrounds and effect codes: a digit or a–f
// counts in sixteenths (d x 16), "g" is full (255), anything else 0.
std::uint8_t colourComponent(char c);

// The background with the sprites on it, into the scene surface.
void ComposeScene(Surfaces& s, const SpritePlaces& places);
// The tone filter over the scene surface.
void ApplyTone(Surface& scene, const Tone& tone);

// Start-up: the system pictures, and the middle 48 x 125 piece of "sys_qbtn" as the
// first quick-button picture.
void loadSystemPictures(Surfaces& s, Archives& archives);

// "partsload ": the parts picture; with a second name, that picture goes into the work
// surface too.
void loadParts(Surfaces& s, Archives& archives, std::string_view name);
void loadSecondParts(Surfaces& s, Archives& archives, std::string_view name);
// "ptset ": a rectangle x1,y1 to x2,y2 of the parts picture drawn on the window at
// (dx, dy), blue 255 green 255 red 0 counting as transparent.
void partsSet(Host& host, Surfaces& s, int x1, int y1, int x2, int y2, int dx, int dy);
// "direct ": the picture drawn on the window at (x, y), then the story holds while
// messages are dispatched until `ms` milliseconds have passed since the call.
void DirectDraw(Host& host, Surfaces& s, Archives& archives, const SequenceState& run,
                std::string_view name, int ms, int x, int y);

}  // namespace torvan
