// Which characters are drawn with a part in common.
#include "near/parts.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "base/codepage.h"

namespace yz {
namespace {

TEST(PartsTest, Table) {
  const struct Case {
    std::string_view pair;
    bool samePart;
  } cases[] = {
      {"笋筹", true},   // under 竹: what the engine read for the one
      {"菊芍", true},   // under 艹
      {"茎荃", true},
      {"江河", true},   // meaning aside
      {"红纸", true},   // 纟, simplified
      {"氢氦", true},   // 气, and the first two Cangjie letters
      {"三七", false},  // 一 names no part anyone sees
      {"上下", false},
      {"上延", false},  // 上's code (YM) spells it whole, no part of 延 (NKYM)
      {"短握", false},  // tesseract's all the same: nothing in common
      {"熏标", false},
      {"大小", false},
      {"中美", false},
      {"江江", false},  // the same character shares no part with another
  };
  for (const Case& c : cases) {
    const std::vector<ComparableUnit> units = ComparableUnits(c.pair);
    ASSERT_EQ(units.size(), 2u) << GbkToUtf8(c.pair);
    EXPECT_EQ(DrawnWithSamePart(units[0], units[1]), c.samePart) << GbkToUtf8(c.pair);
    EXPECT_EQ(DrawnWithSamePart(units[1], units[0]), c.samePart) << GbkToUtf8(c.pair);
  }
  // Nothing outside GB2312's ideographs: letters, GBK's own characters.
  EXPECT_FALSE(DrawnWithSamePart('a', 'b'));
  EXPECT_FALSE(DrawnWithSamePart(0x8140, 0x8141));
}

}  // namespace
}  // namespace yz
