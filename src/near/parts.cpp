#include "near/parts.h"

#include <cstdint>
#include <iterator>

namespace yz {
namespace {

// By GB2312 row (16 to 87) and cell (1 to 94): the radical in bits 0-8, the
// Cangjie code's first two letters in bits 9-18 and its last two in 19-28.
constexpr std::uint32_t kParts[] = {
#include "near/part_table.inc"
};
constexpr int kFirstRow = 16, kRows = 72, kCells = 94;
static_assert(std::size(kParts) == kRows * kCells);

std::uint32_t PartsOf(ComparableUnit unit) {
  const int row = (unit >> 8) - 0xA0, cell = (unit & 0xFF) - 0xA0;
  if (row < kFirstRow || row >= kFirstRow + kRows || cell < 1 || cell > kCells) return 0;
  return kParts[(row - kFirstRow) * kCells + cell - 1];
}

}  // namespace

bool DrawnWithSamePart(ComparableUnit a, ComparableUnit b) {
  if (a == b) return false;
  const std::uint32_t x = PartsOf(a), y = PartsOf(b);
  if (!x || !y) return false;
  const auto same = [&](int shift, std::uint32_t mask) {
    const std::uint32_t part = x >> shift & mask;
    return part != 0 && part == (y >> shift & mask);
  };
  return same(0, 0x1FF) || same(9, 0x3FF) || same(19, 0x3FF);
}

}  // namespace yz
