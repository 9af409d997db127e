// How alike characters are drawn.
#include "near/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/codepage.h"

namespace yz {
namespace {

TEST(ShapesTest, LookAlikesButNotOpposites) {
  struct Case {
    std::string_view pair;
    bool alike;
  } cases[] = {
      {"己已", true},  {"大太", true},  {"未末", true},  {"土士", true},  {"日曰", true},  {"颂颁", true},
      {"人入", true},  {"乌鸟", true},  {"戊戌", true},  {"偶偈", true},  {"千干", true},  {"王玉", true},
      {"免兔", true},  {"候侯", true},  {"崇祟", true},  {"问间", true},
      {"远近", true},  // drawn alike all the same: what the words mean is not the shapes' concern
      {"大小", false}, {"东西", false}, {"仙圣", false}, {"早晚", false}, {"前后", false}, {"多少", false},
      {"高低", false}, {"真假", false}, {"新旧", false}, {"中美", false}, {"正反", false}, {"胜负", false},
      {"古今", false}, {"快慢", false}, {"深浅", false}, {"上下", false}, {"强弱", false},
  };
  for (const auto& c : cases) {
    const std::vector<ComparableUnit> units = ComparableUnits(c.pair);
    ASSERT_EQ(units.size(), 2u) << GbkToUtf8(c.pair);
    const ComparableUnit a = units[0], b = units[1];
    EXPECT_EQ(ShapesAlike(a, b), c.alike) << GbkToUtf8(c.pair) << " " << ShapeLikeness(a, b);
    EXPECT_EQ(ShapesAlike(b, a), c.alike) << GbkToUtf8(c.pair);
    EXPECT_EQ(ShapeLikeness(a, b), ShapeLikeness(b, a)) << GbkToUtf8(c.pair);
    // A pair the table does not hold is not alike at all; only the same
    // character is the same drawing.
    EXPECT_EQ(ShapeLikeness(a, b) > 0.0, c.alike) << GbkToUtf8(c.pair);
    EXPECT_LT(ShapeLikeness(a, b), 1.0) << GbkToUtf8(c.pair);
    EXPECT_EQ(ShapeLikeness(a, a), 1.0) << GbkToUtf8(c.pair);
    // Each character's neighbours are those drawn alike with it.
    for (const auto& [of, other] : {std::pair{a, b}, std::pair{b, a}}) {
      const auto neighbours = ShapeNeighbours(of);
      const auto found = std::find_if(neighbours.begin(), neighbours.end(),
                                      [&](const ShapeNeighbour& n) { return n.unit == other; });
      EXPECT_EQ(found != neighbours.end(), c.alike) << GbkToUtf8(c.pair);
      EXPECT_TRUE(std::is_sorted(neighbours.begin(), neighbours.end(),
                                 [](const ShapeNeighbour& x, const ShapeNeighbour& y) { return x.unit < y.unit; }));
    }
  }
}

}  // namespace
}  // namespace yz
