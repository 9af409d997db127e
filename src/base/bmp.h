// The screenshot as a BMP file: a 14-byte file header, a 40-byte info header
// and the pixel rows, bottom row first, each padded to a multiple of 4 bytes,
// with no colour table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace yz {

inline constexpr std::uint32_t kBmpHeaderBytes = 54;
// A larger file is refused rather than allocated: no screen rectangle needs
// it, and the arithmetic of a wrapped size would let the pixel read overrun.
inline constexpr std::uint64_t kMaxBmpFileBytes = 256ull << 20;

struct BmpGeometry {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint16_t bitCount = 0;
  std::uint64_t stride = 0;      // bytes of one row, padding included
  std::uint64_t pixelBytes = 0;  // stride * height
  std::uint64_t fileBytes = 0;   // kBmpHeaderBytes + pixelBytes

  bool operator==(const BmpGeometry&) const = default;
};

// The sizes of a width x height image at 16, 24 or 32 bits per pixel, worked
// out in 64 bits. Nothing for a width or height <= 0, another bit count, or a
// file larger than kMaxBmpFileBytes.
std::optional<BmpGeometry> PlanBmp(std::int32_t width, std::int32_t height, int bitCount);

// A zero-filled file of the geometry's size with both headers written: the
// pixel rows go at offset kBmpHeaderBytes.
std::string NewBmpFile(const BmpGeometry& geometry);

// The whole file for rows of exactly pixelBytes bytes; empty bytes when the
// geometry is refused or the rows have another length.
std::string AssembleBmp(std::int32_t width, std::int32_t height, int bitCount, std::string_view rows);

// The geometry of a file laid out as above (16, 24 or 32 bits, uncompressed,
// bottom-up rows, pixels at offset 54, no colour table) holding all its rows;
// nothing for any other bytes.
std::optional<BmpGeometry> ReadBmpGeometry(std::string_view file);

}  // namespace yz
