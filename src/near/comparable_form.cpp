/*
 * Builds on ForEachComparableUnit to give a text's units, its double-byte count, and the length of
 * a leading question number or option letter.
 */
#include "near/comparable_form.h"

namespace yz {

std::vector<ComparableUnit> ComparableUnits(std::string_view text) {
  std::vector<ComparableUnit> units;
  ForEachComparableUnit(text, [&](ComparableUnit u) { units.push_back(u); });
  return units;
}

size_t ComparableDoubleByteCount(std::string_view text) {
  size_t n = 0;
  ForEachComparableUnit(text, [&](ComparableUnit u) { n += u >= 0x8000; });
  return n;
}

size_t QuestionNumberUnits(const std::vector<ComparableUnit>& units) {
  // k is where the digits start: past a leading 第, else 0.
  size_t k = units.empty() || units[0] != UnitOf(kOrdinal) ? 0 : 1;
  const size_t digits = k;
  while (k < units.size() && units[k] >= '0' && units[k] <= '9') ++k;
  // No digits means no number, so a lone 第 gives 0.
  if (k == digits) return 0;
  // 第12题 traces as k = 1, digits end at 3, 题 follows, returns 4.
  return k < units.size() && units[k] == UnitOf(kQuestionCounter) ? k + 1 : k;
}

size_t LeadingMarkUnits(const std::vector<ComparableUnit>& units) {
  if (const size_t number = QuestionNumberUnits(units)) return number;
  const bool letter = units.size() > 1 && units[0] >= 'a' && units[0] <= 'z' && units[1] >= 0x8000;
  return letter ? 1 : 0;
}

}  // namespace yz
