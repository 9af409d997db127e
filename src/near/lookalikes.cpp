#include "near/lookalikes.h"

#include <algorithm>
#include <iterator>

namespace yz {
namespace {

constexpr Lookalike kLookalikes[] = {
#include "near/lookalike_table.inc"
};

constexpr bool ByRead(const Lookalike& a, const Lookalike& b) {
  return a.read < b.read || (a.read == b.read && a.shown < b.shown);
}
static_assert(std::is_sorted(std::begin(kLookalikes), std::end(kLookalikes), ByRead));
// Numbers are never taken for one another, so the table holds no numeral
// read as another.
static_assert(std::none_of(std::begin(kLookalikes), std::end(kLookalikes),
                           [](const Lookalike& l) { return IsNumeral(l.read) && IsNumeral(l.shown); }));

// Readings that a character's own count cannot yet tell from chance: a
// character misread once in two showings is not misread half the time.
constexpr double kSmoothing = 1.0;

}  // namespace

std::span<const Lookalike> LookalikesReadAs(ComparableUnit read) {
  const auto [from, to] = std::equal_range(std::begin(kLookalikes), std::end(kLookalikes), Lookalike{read, 0, 0, 0},
                                           [](const Lookalike& a, const Lookalike& b) { return a.read < b.read; });
  return {from, to};
}

double LookalikeChance(const Lookalike& lookalike) {
  return lookalike.times / (lookalike.seen + kSmoothing);
}

bool ReadsAs(ComparableUnit shown, ComparableUnit read, double atLeast) {
  const std::span<const Lookalike> alikes = LookalikesReadAs(read);
  const auto it = std::lower_bound(alikes.begin(), alikes.end(), Lookalike{read, shown, 0, 0}, ByRead);
  return it != alikes.end() && it->shown == shown && LookalikeChance(*it) >= atLeast;
}

}  // namespace yz
