// The comparable form in which near matches compare texts.
#include "near/comparable_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/codepage.h"

namespace yz {
namespace {

TEST(ComparableUnitsTest, HalfWidthWithoutPunctuationOrSpaces) {
  struct Case {
    std::string text, comparable;
  } cases[] = {
      {"长江，黄河？", "长江黄河"},
      {"ＡＢ１２", "ab12"},                      // full width to half, letters lower case
      {"A. 选项\r\n答案：Ｂ", "a选项答案b"},
      {"“三人行”《论语》、。　", "三人行论语"},  // GBK punctuation and the ideographic space
      {"①ǎ", "①ǎ"},                            // numbers in circles and pinyin letters stay
      {"题\xB0", "题"},                           // a lead byte at the very end is no character
  };
  for (const auto& c : cases) {
    const std::string& text = c.text;
    const std::string& comparable = c.comparable;
    std::vector<ComparableUnit> expected;
    for (size_t k = 0; k < comparable.size();) {
      const auto lead = static_cast<unsigned char>(comparable[k]);
      if (lead < 0x80) {
        expected.push_back(lead);
        ++k;
      } else {
        expected.push_back(static_cast<ComparableUnit>(lead << 8 | static_cast<unsigned char>(comparable[k + 1])));
        k += 2;
      }
    }
    EXPECT_EQ(ComparableUnits(text), expected) << "text: " << GbkToUtf8(text);
  }
}

TEST(ComparableUnitsTest, DoubleByteCount) {
  EXPECT_EQ(ComparableDoubleByteCount("第12题：长江？"), 4u);
  EXPECT_EQ(ComparableDoubleByteCount("ab，。"), 0u);
  EXPECT_EQ(ComparableDoubleByteCount(""), 0u);
}

}  // namespace
}  // namespace yz
