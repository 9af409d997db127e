// The ranking's account of how an entry's match reads the query: the
// characters read as others, the edits, and the other words no engine reads
// in (near_ranking.h). Which ranked entries are shown is near_rule_test's.
#include "near/near_ranking.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bankgen/bank_generator.h"
#include "near/near_match.h"
#include "support/sample_bank.h"

namespace yz {
namespace {

// What the rule asks of a best entry depends on how its match reads the
// query: characters read as others, and all edits. A first character read
// as another counts as any other, though the match starts past it.
TEST(NearRankingTest, TheMatchCountsItsEdits) {
  const std::string entry = "王之涣登鹳雀楼时望见黄河入海 答案：唐代";
  const auto bank = BankSnapshot::FromPlainText(GenerateBankText(2000) + "#" + entry);
  struct Case {
    const char* name;
    std::string query;
    size_t misreads, edits;
  } cases[] = {
      {"the whole line", "王之涣登鹳雀楼时望见黄河入海", 0, 0},
      {"the first character read as another", "玉之涣登鹳雀楼时望见黄河入海", 1, 1},
      {"a middle character read as another", "王之涣登鹳雀楼时望贝黄河入海", 1, 1},
      {"a character added", "王之涣登鹳雀楼了时望见黄河入海", 0, 1},
      {"two characters added", "王之涣登鹳雀楼了时望见黄河吗入海", 0, 2},
  };
  for (const Case& c : cases) {
    const auto ranked = NearIndexOf(*bank).Rank(*bank, c.query);
    ASSERT_TRUE(ranked) << c.name;
    const auto match = std::find_if(ranked->begin(), ranked->end(),
                                    [&](const NearMatch& m) { return m.entry == bank->size() - 1; });
    ASSERT_NE(match, ranked->end()) << c.name;
    EXPECT_EQ(match->misreads, c.misreads) << c.name;
    EXPECT_EQ(match->edits, c.edits) << c.name;
  }
}

// The edits no engine makes count as other words: 最小 read for 最大 is
// one; a character misread as one that looks like it is none.
TEST(NearRankingTest, TheEditsNoEngineMakesAreOtherWords) {
  const auto bank = test::SampleBank();
  const auto ranked = NearIndexOf(*bank).Rank(*bank, "太阳系中体积最小的行星是哪一颗？");
  ASSERT_TRUE(ranked && !ranked->empty());
  EXPECT_EQ(ranked->front().entry, test::EntryHolding(*bank, "太阳系中体积最大"));
  EXPECT_EQ(ranked->front().otherWords, 1u);
  const auto misread = NearIndexOf(*bank).Rank(*bank, "太阳系中体积最大的行星是哪一颖？");
  ASSERT_TRUE(misread && !misread->empty());
  EXPECT_EQ(misread->front().otherWords, 0u);
}

// A stray character read before or after a line from the middle of an entry
// (a speck, a panel's edge) stands beside the entry's line before or after,
// not beside another word; within the line it is one.
TEST(NearRankingTest, AStrayCharacterBesideALineIsNoOtherWord) {
  const std::string entry =
      "呈张敏叔\n徐积\n子善居官事可宗，淮西声誉接淮东。\n皆知所识明无敌，两主斯文敏有功。\n丽赋总应输老匠，清诗恰好送秋风。";
  const auto bank = BankSnapshot::FromPlainText(GenerateBankText(2000) + "#" + entry);
  struct Case {
    const char* name;
    std::string query;
    size_t otherWords;
  } cases[] = {
      {"before the line", "上皆知所识明无敌，两主斯文敏有功。", 0},
      {"after the line", "皆知所识明无敌，两主斯文敏有功。上", 0},
      {"an opposite at the line's end", "子善居官事可宗，淮西声誉接淮西。", 1},
  };
  for (const Case& c : cases) {
    const auto ranked = NearIndexOf(*bank).Rank(*bank, c.query);
    ASSERT_TRUE(ranked && !ranked->empty()) << c.name;
    EXPECT_EQ(ranked->front().entry, bank->size() - 1) << c.name;
    EXPECT_EQ(ranked->front().otherWords, c.otherWords) << c.name;
  }
}

}  // namespace
}  // namespace yz
