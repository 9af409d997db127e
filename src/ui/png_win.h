// Pictures as PNG files through the system's imaging component (WIC): a
// screenshot of text packs into a fraction of its BMP's bytes, which is what
// a slow uplink has to carry.
#pragma once

#include <string>
#include <string_view>

namespace yz {

// The 24-bit BMP file (bmp.h's layout) as a PNG file of the same pixels;
// empty when it is no such file or the system cannot encode it.
std::string PngFromBmp24(std::string_view bmp);

// The PNG file's pixels as a 24-bit BMP file; empty when it cannot be read.
std::string Bmp24FromPng(std::string_view png);

}  // namespace yz
