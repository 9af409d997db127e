/*
 * Looks up how alike two characters are drawn in a generated table of pairs, sorted by lesser code
 * and then greater, which the static_asserts check at compile time. ShapeLikeness puts the two
 * codes in order and binary-searches the table, and ShapesAlike compares that result with
 * kShapeAlike. ShapeNeighbours, on its first call, builds a copy of the table with each pair filed
 * under both of its units, and returns one unit's run of it.
 */
#include "near/shapes.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace yz {
namespace {

struct ShapePair {
  ComparableUnit a;  // the lesser code
  ComparableUnit b;
  // A stored 32 reads as 32/255, about 0.125, which is kShapeAlike, the least the table keeps.
  std::uint8_t likeness;  // in 255ths
};

constexpr ShapePair kShapePairs[] = {
#include "near/shape_table.inc"
};

constexpr bool ByCodes(const ShapePair& x, const ShapePair& y) {
  return x.a < y.a || (x.a == y.a && x.b < y.b);
}
// Sorted, each pair once, lesser code first, and nothing under kShapeAlike:
// the look-up below depends on the first three, ShapesAlike on the last.
static_assert(std::adjacent_find(std::begin(kShapePairs), std::end(kShapePairs),
                                 [](const ShapePair& x, const ShapePair& y) { return !ByCodes(x, y); }) ==
              std::end(kShapePairs));
static_assert(std::all_of(std::begin(kShapePairs), std::end(kShapePairs),
                          [](const ShapePair& p) { return p.a < p.b && p.likeness / 255.0 >= kShapeAlike; }));

}  // namespace

double ShapeLikeness(ComparableUnit a, ComparableUnit b) {
  if (a == b) return 1.0;
  // Swapping first makes the answer the same either way round, since the table holds only
  // lesser-first pairs.
  if (b < a) std::swap(a, b);
  // ByCodes ignores likeness, so the probe's 0 does not affect where the search lands.
  const auto it = std::lower_bound(std::begin(kShapePairs), std::end(kShapePairs), ShapePair{a, b, 0}, ByCodes);
  return it != std::end(kShapePairs) && it->a == a && it->b == b ? it->likeness / 255.0 : 0.0;
}

bool ShapesAlike(ComparableUnit a, ComparableUnit b) {
  return ShapeLikeness(a, b) >= kShapeAlike;
}

std::span<const ShapeNeighbour> ShapeNeighbours(ComparableUnit unit) {
  // Each pair both ways round, by the first, made once.
  struct Neighbours {
    std::vector<ComparableUnit> of;
    std::vector<ShapeNeighbour> neighbours;
  };
  static const Neighbours all = [] {
    std::vector<std::pair<ComparableUnit, ShapeNeighbour>> both;
    for (const ShapePair& p : kShapePairs) {
      both.push_back({p.a, {p.b, p.likeness / 255.0}});
      both.push_back({p.b, {p.a, p.likeness / 255.0}});
    }
    std::sort(both.begin(), both.end(),
              [](const auto& x, const auto& y) { return x.first != y.first ? x.first < y.first : x.second.unit < y.second.unit; });
    Neighbours n;
    for (const auto& [of, neighbour] : both) {
      n.of.push_back(of);
      n.neighbours.push_back(neighbour);
    }
    return n;
  }();
  const auto [from, to] = std::equal_range(all.of.begin(), all.of.end(), unit);
  // The span points into the function-local static, so it stays valid after the call; a unit with
  // no pairs gets an empty span.
  return {all.neighbours.data() + (from - all.of.begin()), static_cast<size_t>(to - from)};
}

}  // namespace yz
