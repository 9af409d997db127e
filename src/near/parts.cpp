#include "near/parts.h"

#include <cstdint>
#include <iterator>

#include "base/gbk.h"

namespace yz {
namespace {

// By GB2312 ideograph (Gb2312IdeographPlace): the radical in bits 0-8, the
// Cangjie code's first two letters in bits 9-18 and its last two in 19-28.
constexpr std::uint32_t kParts[] = {
#include "near/part_table.inc"
};
static_assert(std::size(kParts) == kGb2312IdeographPlaces);

std::uint32_t PartsOf(ComparableUnit unit) {
  const int place = Gb2312IdeographPlace(static_cast<unsigned char>(unit >> 8), static_cast<unsigned char>(unit));
  return place < 0 ? 0 : kParts[place];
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
