#include "near/lookalikes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace yz {
namespace {

ComparableUnit Unit(std::string_view character) {
  const std::vector<ComparableUnit> units = ComparableUnits(character);
  EXPECT_EQ(units.size(), 1u) << character;
  return units.empty() ? 0 : units[0];
}

// The table goes from what the engine read to what the screen showed: 偈 is
// read as 偶 most of the times it is drawn, while 偶 is not read as 偈.
TEST(LookalikesTest, FromTheCharacterShownToTheOneRead) {
  EXPECT_TRUE(ReadsAs(Unit("偈"), Unit("偶"), 0.5));
  EXPECT_FALSE(ReadsAs(Unit("偈"), Unit("偶"), 0.99));
  EXPECT_FALSE(ReadsAs(Unit("偶"), Unit("偈"), 0.01));
  EXPECT_FALSE(ReadsAs(Unit("颂"), Unit("颂"), 0.0));
  for (const Lookalike& alike : LookalikesReadAs(Unit("颁"))) {
    EXPECT_EQ(alike.read, Unit("颁"));
    EXPECT_LE(alike.times, alike.seen);
    EXPECT_GT(LookalikeChance(alike), 0.0);
    EXPECT_LT(LookalikeChance(alike), 1.0);
  }
  EXPECT_TRUE(LookalikesReadAs('a' - 1).empty());
}

}  // namespace
}  // namespace yz
