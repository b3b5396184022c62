// The scene the script builds: background, up to five character sprites from a
// five-slot cache and a tone filter; the commands that draw straight on the window.
// Turning the scene into the frame on screen (window, text, overlays, transition) is
// the frame composer's (frame/compose.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace torvan {

class Engine;
struct Surface;

// "gra "/"grb " and the "[gra" tag: a background picture "A…", a plain colour "S…" or
// a sprite "B…" (with L or R for the left or right position), then a transition
// number. Returns the transition the frame is to be redrawn with now, or nothing: with
// `grb` the change waits unseen for the next redraw, and a picture that cannot be
// loaded changes nothing.
std::optional<int> SetBackground(Engine& e, std::string_view argument, bool grb);
// A comma-separated sprite list ("-" keeps a position); loads what the cache lacks and
// returns the transition number the list ends with (1 when it names none, 0 for an
// empty list).
int SetSprites(Engine& e, std::string_view list);
// "clrb": a transition number, optionally followed by L or R to clear one side only.
// Returns the transition number to redraw with.
int ClearSprites(Engine& e, std::string_view argument);

// A colour character of plain-colour backgrounds and effect codes: a digit or a–f
// counts in sixteenths (d x 16), "g" is full (255), anything else 0.
std::uint8_t ColourComponent(char c);

// The background with the sprites on it, into the scene surface.
void ComposeScene(Engine& e);
// The tone filter of SYS 11 over the scene surface.
void ApplyTone(Engine& e);

// Start-up: the system pictures, and the middle 48 x 125 piece of "sys_qbtn" as the
// first quick-button picture.
void LoadSystemPictures(Engine& e);

// "partsload " name[,name2]: the parts picture, and a second one into the work surface.
void PartsLoad(Engine& e, std::string_view argument);
// "ptset " x1,y1,x2,y2,dx,dy: a rectangle of the parts picture drawn on the window at
// (dx, dy), blue 255 green 255 red 0 counting as transparent.
void PartsSet(Engine& e, int x1, int y1, int x2, int y2, int dx, int dy);
// "direct " name,time,x,y: the picture drawn on the window at (x, y), then the story
// holds while messages are dispatched until `time` ms have passed.
void DirectDraw(Engine& e, std::string_view argument);

}  // namespace torvan
