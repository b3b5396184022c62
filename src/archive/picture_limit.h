// How large a picture may be for what it is loaded for. A picture's header tells its
// size before anything is decoded, and a few hundred bytes of packed or JPEG data can
// claim 16384 x 16384 pixels (805 MB): each use refuses from the header any size it can
// never need, before a byte of the picture is allocated.
#pragma once

#include <cstdint>
#include <string>

namespace torvan {

// Largest width or height any picture may claim; anything bigger is a damaged header.
inline constexpr int kMaxPictureSide = 16384;

struct PictureLimit {
  int width = kMaxPictureSide;
  int height = kMaxPictureSide;
  std::int64_t pixels = std::int64_t(kMaxPictureSide) * kMaxPictureSide;
  const char* what = "a picture";  // for the warning: "... is larger than <what> may be"

  bool fits(std::int64_t w, std::int64_t h) const {
    return w <= width && h <= height && w * h <= pixels;
  }
  // "16384x16384 is larger than a scene picture may be (1600x1200)".
  std::string refusal(std::int64_t w, std::int64_t h) const {
    std::string text = std::to_string(w) + "x" + std::to_string(h) + " is larger than " + what +
                       " may be (" + std::to_string(width) + "x" + std::to_string(height);
    if (pixels < std::int64_t(width) * height)
      text += ", " + std::to_string(pixels) + " pixels in all";
    return text + ")";
  }
};

// Backgrounds and event pictures, character sprites and their masks, and script
// objects: the scene shows 800 x 600 of any of them. Twice the screen each way leaves
// room for an object that carries its mask below the image (800 x 1200) and some slack:
// 5.8 MB at most.
inline constexpr PictureLimit kScenePictureLimit{1600, 1200, 1600 * 1200, "a scene picture"};

// Interface pictures and parts: buttons, window parts, digit and caption strips, the
// gallery's and the screens' pictures, the parts of "partsload" and "direct". Sheets of
// many small pictures can be taller or wider than the screen, never near 4096 a side:
// 25 MB at most.
inline constexpr PictureLimit kSheetPictureLimit{4096, 4096, 4096 * 2048, "an interface picture"};

// "scroll " pans one pixel a step across a picture larger than the screen: up to
// kMaxPictureSide along the pan (minutes of it) by the screen's 800 across, or a wider
// picture as many pixels in all: 39 MB at most.
inline constexpr PictureLimit kScrollPictureLimit{kMaxPictureSide, kMaxPictureSide,
                                                  800 * kMaxPictureSide, "a scroll picture"};

// Movie frames are held to the movie's own size (the quick player's at most 800 x 600)
// or, in the full-size player, to the screen; see graphics/movie_player.cpp.

// What the decoders refuse whatever the use (the tools, files of the game folder).
inline constexpr PictureLimit kAnyPictureLimit{};

}  // namespace torvan
