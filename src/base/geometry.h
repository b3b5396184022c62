// Points and rectangles in scene coordinates (the scene's top-left is 0, 0).
#pragma once

namespace torvan {

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

}  // namespace torvan
