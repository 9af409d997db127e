// Text between markers, "#引号" standing for a double quote.
#include "base/text_markers.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

TEST(TextMarkersTest, TheQuoteMarkerIsItsGbkBytes) { EXPECT_EQ(kQuoteMarker, "#引号"); }

TEST(TextBetweenTest, Cases) {
  struct Case {
    std::string text, from, to, between;
  } cases[] = {
      {"a[b]c", "[", "]", "b"},
      {"a[b]c[d]", "[", "]", "b"},        // the first start marker counts
      {"a[]c", "[", "]", ""},             // end marker right after the start marker
      {"a[bc", "[", "]", ""},             // no end marker
      {"abc]", "[", "]", ""},             // no start marker
      {"x#a#b#", "#", "#", "a"},          // equal markers: up to the next one
      {"k=\"v\";", "k=#引号", "#引号", "v"},  // "#引号" stands for a double quote
      {"tk：01,02#rest#", "tk：", "#", "01,02"},
      {"版本：3.2#tk：0A#", "版本：", "#", "3.2"},
      {"tk：#", "tk：", "#", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextBetween(c.text, c.from, c.to), c.between) << "text: " << c.text;
  }
  EXPECT_EQ(TextBetween("[a][b]", "[", "]", 3), "b");
  EXPECT_EQ(TextBetween("[A]", "[a", "]", 1, true), "");
  EXPECT_EQ(TextBetween("x[Ab]", "[a", "]", 1, true), "b");
}

}  // namespace
}  // namespace yz
