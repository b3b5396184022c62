// A Dialog as the page shows it: the whole dialog as JSON, from which the page builds
// plain HTML controls in the dialog's grid, and the player's actions coming back from
// the page as JSON, each played on the dialog as the events file's lines are. The page
// rebuilds its controls whenever the dialog's revision moves on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/geometry.h"
#include "core/json_text.h"

namespace torvan {

class Dialog;
struct Surface;

// Everything the page needs to show the dialog; a Picture control's pixels are left out
// (only its size is given) and fetched with surfaceRgba.
Json dialogPageJson(const Dialog& dialog);

// One action of the player: {"do": "press" | "check" | "choose" | "change" | "edit" |
// "select" | "open" | "sort", "control": index, "value": number, "text": string}, or
// {"do": "page", "value": index}, or {"do": "key", "key": "Esc" | "Enter" | "Up" |
// "Down"}. Returns false, doing nothing, for an action the player could not take now
// or that names nothing of the dialog.
bool applyPageAction(Dialog& dialog, const Json& action);

// An area of a surface (blue, green, red rows) as the canvas takes pixels: red, green,
// blue, opaque alpha, 4 bytes each, into `out`, which holds a picture of the surface's
// whole size at `outStride` bytes a row; only the area (clipped to the surface) is
// written.
void surfaceRgba(const Surface& surface, Rect area, std::uint8_t* out, int outStride);

}  // namespace torvan
