// Copies a rectangle of the screen into the bytes of a BMP file.
#pragma once

#include <cstdint>
#include <string>

namespace yz {

// The whole BMP file of the screen rectangle at (x, y), width x height
// physical pixels, in the screen's colour depth (16, 24 or 32 bits; a
// palette screen is read as 32 bits). Empty bytes when the rectangle is
// empty or too large, or when any step fails. Parts off the screen come out
// black, at the requested size.
std::string CaptureScreenToBmp(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);

}  // namespace yz
