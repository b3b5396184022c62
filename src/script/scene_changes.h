// The scene changes the picture commands ask for, read from their arguments: the
// scene itself is the graphics floor's (graphics/scene.h); what a change means for the
// story (the gallery's seen pictures, the sprite list a save keeps, the SYS values) is
// settled here.
#pragma once

#include <optional>
#include <string_view>

namespace torvan {

class Engine;

// "gra "/"grb " and the "[gra" tag: a background picture "A…", a plain colour "S…" or
// a sprite "B…" (with L or R for the left or right position), then a transition
// number. Returns the transition the frame is to be redrawn with now, or nothing: with
// `grb` the change waits unseen for the next redraw, and a picture that cannot be
// loaded changes nothing.
std::optional<int> SetBackground(Engine& e, std::string_view argument, bool grb);
// "clrb": a transition number, optionally followed by L or R to clear one side only.
// Returns the transition number to redraw with.
int ClearSprites(Engine& e, std::string_view argument);

// "partsload " name[,name2].
void partsLoad(Engine& e, std::string_view argument);
// "direct " name,time,x,y.
void DirectDraw(Engine& e, std::string_view argument);
// "scroll ": the picture loaded and panned with the tool strip locked and GameMode 7
// meanwhile (graphics/picture_scroll.h). A picture that no archive holds shows nothing.
void ScrollPicture(Engine& e, std::string_view name, int direction, int periodMs, int transition);

}  // namespace torvan
