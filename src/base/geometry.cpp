/*
 * Places rectangles for two window jobs: FitPicture shrinks a picture to a box and centres it, and
 * KeptWithin clamps a window back onto an area, one axis at a time.
 */
#include "base/geometry.h"

#include <algorithm>
#include <cmath>

namespace yz {

Rect FitPicture(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t boxWidth, std::int32_t boxHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
  double width = pictureWidth, height = pictureHeight;
  // Only a picture larger than the box is scaled: 800×600 in a 400×400 box gives scale 0.5, so
  // 400×300 at left 0, top 50.
  if (pictureWidth > boxWidth || pictureHeight > boxHeight) {
    const double scale = std::min(static_cast<double>(boxWidth) / pictureWidth,
                                  static_cast<double>(boxHeight) / pictureHeight);
    // At least 1, so 1000×1 in 100×100 keeps a height of 1 instead of rounding to 0.
    width = std::max(1.0, std::round(pictureWidth * scale));
    height = std::max(1.0, std::round(pictureHeight * scale));
  }
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  return {.left = (boxWidth - w) / 2, .top = (boxHeight - h) / 2, .width = w, .height = h};
}

Rect KeptWithin(const Rect& window, const Rect& area) {
  const auto kept = [](std::int32_t start, std::int32_t size, std::int32_t areaStart, std::int32_t areaSize) {
    // The min comes before the max, so the area's start wins for a window wider than the area:
    // left 1800, width 2000 in 0..1920 gives min(1800, -80), then 0.
    return std::max(areaStart, std::min(start, areaStart + areaSize - size));
  };
  return {.left = kept(window.left, window.width, area.left, area.width),
          .top = kept(window.top, window.height, area.top, area.height),
          .width = window.width,
          .height = window.height};
}

}  // namespace yz
