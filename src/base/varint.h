// Unsigned integers in 7-bit groups, low group first, the high bit of each
// byte saying another follows: small numbers take one byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace yz {

inline size_t VarintSize(std::uint32_t value) {
  size_t n = 1;
  for (; value >= 0x80; value >>= 7) ++n;
  return n;
}

// Writes the value at out and moves out past it.
inline void WriteVarint(std::uint8_t*& out, std::uint32_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::uint8_t>(value);
}

// Reads a value that WriteVarint wrote at in and moves in past it.
inline std::uint32_t ReadVarint(const std::uint8_t*& in) {
  std::uint32_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t byte = *in++;
    value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return value;
  }
}

}  // namespace yz
