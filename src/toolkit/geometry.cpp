/*
 * Fits a picture into a box. A picture larger than the box shrinks, keeping its aspect ratio. A
 * smaller picture keeps its size. Either way it is centred in the box.
 */
#include "toolkit/geometry.h"

#include <algorithm>
#include <cmath>

namespace yz {

Rect FitPicture(std::int32_t pictureWidth, std::int32_t pictureHeight, std::int32_t boxWidth, std::int32_t boxHeight) {
  if (pictureWidth <= 0 || pictureHeight <= 0 || boxWidth <= 0 || boxHeight <= 0) return {};
  double width = pictureWidth, height = pictureHeight;
  if (pictureWidth > boxWidth || pictureHeight > boxHeight) {
    const double scale = std::min(static_cast<double>(boxWidth) / pictureWidth,
                                  static_cast<double>(boxHeight) / pictureHeight);
    // For a 400x200 picture in a 100x100 box, scale = min(0.25, 0.5) = 0.25. That gives 100x50,
    // placed at (0, 25).
    width = std::max(1.0, std::round(pictureWidth * scale));
    height = std::max(1.0, std::round(pictureHeight * scale));
  }
  const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);
  return {.left = (boxWidth - w) / 2, .top = (boxHeight - h) / 2, .width = w, .height = h};
}

}  // namespace yz
