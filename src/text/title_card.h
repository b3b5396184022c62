// The chapter title card of "subtitle": two lines faded in from black to white on the
// window, held for a moment; the back buffer is left alone, so the next redraw
// removes the card.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace torvan {

struct TextRoom;

// argument: the first line, "," and the second line (the comma is looked for in the
// first 50 bytes; without one the whole text is the first line). The card gives up at
// once when `quitting` says the game is closing.
void showTitleCard(const TextRoom& t, std::string_view argument,
                   const std::function<bool()>& quitting);

// Font height of a card line by its length in bytes: short lines are drawn large.
int titleCardHeight(std::size_t bytes);

}  // namespace torvan
