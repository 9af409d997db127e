// The GBK characters the code names, spelled as bytes, against the literals
// this build compiles to GBK.
#include "base/gbk.h"

#include <gtest/gtest.h>

#include <string_view>

namespace yz {
namespace {

TEST(GbkTest, NamedCharacters) {
  const struct Case {
    std::string_view named, literal;
  } cases[] = {
      {kIdeographicSpace, "　"},    {kIdeographicComma, "、"},    {kIdeographicFullStop, "。"},
      {kOpenTitle, "《"},           {kCloseLenticular, "】"},     {kMultiplicationSign, "×"},
      {kFullWidthOpenParen, "（"},  {kFullWidthCloseParen, "）"}, {kFullWidthComma, "，"},
      {kFullWidthFullStop, "．"},   {kFullWidthColon, "："},      {kFullWidthSemicolon, "；"},
      {kFullWidthQuestionMark, "？"}, {kAnswer, "答案"},          {kChoose, "选"},
      {kOrdinal, "第"},             {kQuestionCounter, "题"},     {kZero, "零"},
      {kOne, "一"},                 {kTwo, "二"},                 {kThree, "三"},
      {kFour, "四"},                {kFive, "五"},                {kSix, "六"},
      {kSeven, "七"},               {kEight, "八"},               {kNine, "九"},
      {kTen, "十"},                 {kHundred, "百"},             {kThousand, "千"},
      {kTenThousand, "万"},         {kTwoOf, "两"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.named, c.literal) << c.literal;
}

TEST(GbkTest, CharacterLength) {
  const struct Case {
    std::string_view text;
    size_t at, length;
  } cases[] = {
      {"ab", 0, 1},
      {"a答", 1, 2},
      {"答a", 0, 2},
      {"\x81\x40", 0, 2},  // a trail byte that is ASCII '@'
      {"a\xB4", 1, 1},     // a lead byte at the end
      {"\xB4", 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CharacterLength(c.text, c.at), c.length) << c.text << " at " << c.at;
}

}  // namespace
}  // namespace yz
