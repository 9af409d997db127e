// Points and rectangles in pixels, and how a picture box fits its picture.
#pragma once

#include <cstdint>

namespace yz {

struct Point {
  std::int32_t x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

struct Rect {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// Where a picture is drawn in a box: centred (offsets rounded down), scaled
// down by min(box / picture) over both axes when larger than the box in
// either direction, never enlarged. An empty rectangle when either has no area.
Rect FitPicture(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t boxWidth, std::int32_t boxHeight);

// The window moved, its size kept, the least distance that puts it inside
// the area (a monitor's work area); a window larger than the area keeps its
// top left corner in it, so that its title bar can be reached.
Rect KeptWithin(const Rect& window, const Rect& area);

}  // namespace yz
