// Which differences an OCR engine makes: look-alikes it was seen making,
// shapes drawn alike, and never a negation or an opposite.
#include "near/misreadings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

namespace yz {
namespace {

ComparableUnit Unit(std::string_view character) {
  const std::vector<ComparableUnit> units = ComparableUnits(character);
  EXPECT_EQ(units.size(), 1u) << character;
  return units.empty() ? 0 : units[0];
}

TEST(MisreadingsTest, Table) {
  const struct Case {
    const char* shown;
    const char* read;
    bool misreading;
  } cases[] = {
      {"颂", "颁", true},   // tesseract reads it so
      {"偈", "偶", true},
      {"已", "己", true},   // drawn alike
      {"太", "大", true},
      {"末", "未", true},
      {"大", "小", false},  // opposites
      {"东", "西", false},
      {"早", "晚", false},
      {"上", "下", false},  // however alike their shapes
      {"左", "右", false},
      {"仙", "圣", false},  // 诗仙 and 诗圣
      {"中", "美", false},  // another word
      {"一", "二", false},  // another number, which the near matches tell apart themselves
      {"l", "1", true},     // letters and digits are the engine's business
      {"口", "O", true},
      {"颂", "颂", false},  // the same character is no misreading
  };
  for (const Case& c : cases) {
    const ComparableUnit shown = Unit(c.shown), read = Unit(c.read);
    EXPECT_EQ(IsMisreading(shown, read), c.misreading) << c.shown << " read as " << c.read;
    const std::vector<ComparableUnit> from = MisreadFrom(read);
    // MisreadFrom lists the double-byte characters IsMisreading accepts.
    if (shown >= 0x8000 && read >= 0x8000) {
      EXPECT_EQ(std::binary_search(from.begin(), from.end(), shown), c.misreading) << c.shown << " " << c.read;
    }
    EXPECT_TRUE(std::is_sorted(from.begin(), from.end()));
  }
  EXPECT_FALSE(IsOtherWord(Unit("一"), Unit("二")));
  EXPECT_FALSE(IsOtherWord(Unit("口"), Unit("O")));
  EXPECT_TRUE(IsOtherWord(Unit("大"), Unit("小")));
  EXPECT_FALSE(IsOtherWord(Unit("太"), Unit("大")));
  // Never seen read so, but drawn with the same part: maybe misread, not
  // sure. Opposites stay other words whatever their parts.
  const struct Unseen {
    const char* shown;
    const char* read;
    bool maybe;
  } unseen[] = {{"笋", "筹", true}, {"菊", "芍", true}, {"茎", "荃", true}, {"短", "握", false},
                {"中", "美", false}, {"东", "西", false}, {"早", "晚", false}};
  for (const Unseen& c : unseen) {
    const ComparableUnit shown = Unit(c.shown), read = Unit(c.read);
    EXPECT_FALSE(IsMisreading(shown, read)) << c.shown << " read as " << c.read;
    EXPECT_EQ(MayBeMisread(shown, read), c.maybe) << c.shown << " read as " << c.read;
    EXPECT_EQ(IsOtherWord(shown, read), !c.maybe) << c.shown << " read as " << c.read;
  }
}

TEST(MisreadingsTest, NegationsAndOpposites) {
  for (std::string_view negation : {"不", "没", "非", "无", "未"}) EXPECT_TRUE(IsNegation(Unit(negation))) << negation;
  for (std::string_view other : {"是", "有", "末", "一"}) EXPECT_FALSE(IsNegation(Unit(other))) << other;
  EXPECT_TRUE(AreOpposites(Unit("大"), Unit("小")));
  EXPECT_TRUE(AreOpposites(Unit("小"), Unit("大")));
  EXPECT_FALSE(AreOpposites(Unit("大"), Unit("太")));
  EXPECT_FALSE(AreOpposites(Unit("大"), Unit("大")));
}

}  // namespace
}  // namespace yz
