/*
 * Tests near matching on the sample bank. SearchWithNearMatches turns to ranked near matches only
 * when the exact SearchBank finds nothing, and shows them under kNearMatchHeading; otherwise it
 * returns exactly the exact search's text. The file also checks that near results stop at
 * kResultLimit on a character boundary, that RankNearMatches gives nothing once a newer generation
 * exists, and that concurrent first searches on one snapshot work. Bank and queries are GBK;
 * GbkToUtf8 only makes failure messages readable.
 */
#include "bank/near_match.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "toolkit/codepage.h"
#include "toolkit/files.h"
#include "toolkit/text.h"

namespace yz {
namespace {

// The sample bank, as the tool holds it.
std::shared_ptr<const BankSnapshot> SampleBank() {
  // The sample is stored as UTF-8 and converted to GBK, the encoding snapshots hold. An empty
  // result flags a missing sample file.
  const std::string plain = Utf8ToGbk(ReadWholeFile(RunDirectory() + "/sample/bank.txt"));
  EXPECT_FALSE(plain.empty());
  return BankSnapshot::FromPlainText(plain);
}

// The entry whose text holds the piece.
size_t EntryHolding(const BankSnapshot& bank, std::string_view piece) {
  for (size_t i = 0; i < bank.size(); ++i) {
    if (bank.Entry(i).find(piece) != std::string_view::npos) return i;
  }
  ADD_FAILURE() << "no entry holds " << GbkToUtf8(piece);
  // SIZE_MAX never equals a real entry index, so the caller's comparison fails too.
  return SIZE_MAX;
}

// Each way OCR gets a question wrong still finds its entry first, under the
// "近似匹配：" line.
TEST(SearchWithNearMatchesTest, MisreadQuestionsFindTheirEntryFirst) {
  const auto bank = SampleBank();
  struct Case {
    std::string what, query, entry;
  } cases[] = {
      {"one look-alike", "人体最大的器宫是什么？", "人体最大的器官"},
      {"人 as 入", "一个足球队上场的队员有几入？", "一个足球队上场"},
      {"two misread", "太阳糸中体积最大的行星是哪一颖？", "太阳系中体积"},
      {"one dropped", "围棋棋盘上共有多少个交点？", "围棋棋盘"},
      {"one inserted", "世界上最高的山峰是在哪座？", "世界上最高的山峰"},
      {"half-width punctuation", "\"床前明月光\"的下一句是什么?", "床前明月光"},
      {"no punctuation", "三人行必有我师焉出自哪部典籍", "三人行"},
      {"a question number", "12.我国最大的淡水湖是哪个？", "我国最大的淡水湖"},
      {"a number and a character no entry holds", "12.我国最大的淡水胡是哪个?", "我国最大的淡水湖"},
      {"two lines joined", "下列哪种动物是哺乳动物？Ａ．鲨鱼　Ｂ．海豚　Ｃ．金枪鱼", "哺乳动物"},
      {"one line of two, misread", "地球绕太阳公转一周大约需要多小", "地球绕太阳"},
  };
  for (const auto& c : cases) {
    const std::string& query = c.query;
    // Precondition: the exact search must find nothing, otherwise the case would not reach near
    // matching.
    ASSERT_TRUE(SearchBank(*bank, query)->entries.empty()) << c.what << ": found exactly";
    const auto result = SearchWithNearMatches(*bank, query);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->entries.empty()) << c.what;
    EXPECT_EQ(result->entries[0], EntryHolding(*bank, c.entry)) << c.what << ": " << GbkToUtf8(result->text);
    EXPECT_TRUE(result->text.starts_with(kNearMatchHeading)) << c.what;
    // The top entry's text starts right after the heading; its first 10 bytes are compared.
    EXPECT_EQ(result->text.substr(kNearMatchHeading.size(), 10), bank->Entry(result->entries[0]).substr(0, 10));
  }
}

TEST(SearchWithNearMatchesTest, OtherQueriesShowWhatTheExactSearchShows) {
  const auto bank = SampleBank();
  struct Case {
    std::string what, query;
  } cases[] = {
      {"an exact hit", "长江是中国第一长河"},
      {"pinyin initials", "cj"},
      {"an unrelated question", "量子计算机的工作原理是什么？"},
      {"an unrelated sentence", "今天晚上吃火锅还是烧烤呢"},
      {"three characters", "紫禁成"},  // close enough to 紫禁城 to show, were three characters enough
      {"three characters and punctuation", "“紫禁成”？！"},
  };
  for (const auto& c : cases) {
    const std::string& query = c.query;
    const auto result = SearchWithNearMatches(*bank, query);
    ASSERT_TRUE(result);
    // Identical text means near matching added nothing: no heading and no extra entries.
    EXPECT_EQ(result->text, SearchBank(*bank, query)->text) << c.what;
    EXPECT_FALSE(result->text.starts_with(kNearMatchHeading)) << c.what;
  }
  // Four characters with one misread still rank near matches, while the three-character queries
  // above fall back to the exact text.
  const auto four = SearchWithNearMatches(*bank, "太阳糸中");
  ASSERT_TRUE(four);
  ASSERT_FALSE(four->entries.empty());
  EXPECT_EQ(four->entries[0], EntryHolding(*bank, "太阳系中体积"));
}

TEST(SearchWithNearMatchesTest, NearMatchesStopAtTheLimitOnACharacter) {
  // Entries alike enough to show all at once: the text stops at the limit,
  // heading included, and never in the middle of a character.
  std::string plain;
  // Thirty entries differ only in their answer number, and the query misreads one character, so
  // every entry is near enough to show.
  for (int i = 0; i < 30; ++i) plain += "长江是中国第一长河，它发源于哪座山脉？答案" + std::to_string(i) + "#";
  const auto bank = BankSnapshot::FromPlainText(plain);
  const std::string query = "长江是中国第一长河，它发原于哪座山脉？";
  const auto capped = SearchWithNearMatches(*bank, query);
  ASSERT_TRUE(capped);
  EXPECT_TRUE(capped->text.starts_with(kNearMatchHeading));
  EXPECT_TRUE(capped->truncated);
  EXPECT_LE(capped->text.size(), kResultLimit);
  // A double-byte character that would straddle the limit is dropped whole, so the text can end
  // one byte short of kResultLimit.
  EXPECT_GE(capped->text.size(), kResultLimit - 1);
  // Cutting at the full length changes nothing, so the text does not end on a lone lead byte.
  EXPECT_EQ(CutOnCharacter(capped->text, capped->text.size()).size(), capped->text.size());
  const auto all = SearchWithNearMatches(*bank, query, {.limit = SIZE_MAX});
  EXPECT_FALSE(all->truncated);
  EXPECT_GT(all->entries.size(), capped->entries.size());
  // The capped text is exactly a prefix of the uncapped one, so capping only cuts and never
  // reorders.
  EXPECT_EQ(all->text.substr(0, capped->text.size()), capped->text);
}

TEST(SearchWithNearMatchesTest, ASupersededRankingGivesNothing) {
  const auto bank = SampleBank();
  const std::string query = "人体最大的器宫是什么？";
  SearchGenerations generations;
  const std::uint64_t first = generations.Next();
  const std::uint64_t second = generations.Next();
  // first was superseded when second was issued, so ranking under it returns no value.
  EXPECT_FALSE(RankNearMatches(*bank, query, {.generations = &generations, .generation = first}));
  const auto newest = RankNearMatches(*bank, query, {.generations = &generations, .generation = second});
  ASSERT_TRUE(newest);
  EXPECT_FALSE(newest->empty());
}

// The first near searches on a snapshot, all at once, share one build of
// its index: under ThreadSanitizer this shows that none reads it half built.
TEST(SearchWithNearMatchesTest, FirstSearchesAtOnceShareOneIndex) {
  const auto bank = SampleBank();
  const std::string query = "围棋棋盘上共有多少个交点？";
  std::vector<std::string> shown(4);
  std::vector<std::thread> searches;
  for (std::string& text : shown) {
    // Each thread writes only its own element of shown, and the joins below finish before any
    // read.
    searches.emplace_back([&] { text = SearchWithNearMatches(*bank, query)->text; });
  }
  for (auto& t : searches) t.join();
  for (const std::string& text : shown) {
    EXPECT_TRUE(text.starts_with(std::string(kNearMatchHeading) + "围棋棋盘")) << GbkToUtf8(text);
  }
}

}  // namespace
}  // namespace yz
