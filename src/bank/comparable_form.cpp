/*
 * Collects, or counts, the units that ForEachComparableUnit yields for a text.
 */
#include "bank/comparable_form.h"

namespace yz {

std::vector<ComparableUnit> ComparableUnits(std::string_view text) {
  std::vector<ComparableUnit> units;
  ForEachComparableUnit(text, [&](ComparableUnit u) { units.push_back(u); });
  return units;
}

size_t ComparableDoubleByteCount(std::string_view text) {
  size_t n = 0;
  // Units at or above 0x8000 are counted as double-byte ones.
  ForEachComparableUnit(text, [&](ComparableUnit u) { n += u >= 0x8000; });
  return n;
}

}  // namespace yz
