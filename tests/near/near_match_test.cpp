#include "near/near_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "bankgen/bank_generator.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/text.h"
#include "support/sample_bank.h"

namespace yz {
namespace {

using test::EntryHolding;
using test::SampleBank;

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
      {"a number and a character no entry holds", "12.我国最大的淡水济是哪个?", "我国最大的淡水湖"},
      {"two lines joined", "下列哪种动物是哺乳动物？Ａ．鲨鱼　Ｂ．海豚　Ｃ．金枪鱼", "哺乳动物"},
      {"one line of two, misread", "地球绕太阳公转一周大约需要多步", "地球绕太阳"},
  };
  for (const auto& c : cases) {
    const std::string& query = c.query;
    ASSERT_TRUE(SearchBank(*bank, query)->entries.empty()) << c.what << ": found exactly";
    const auto result = SearchWithNearMatches(*bank, query);
    ASSERT_TRUE(result);
    ASSERT_FALSE(result->entries.empty()) << c.what;
    EXPECT_EQ(result->entries[0], EntryHolding(*bank, c.entry)) << c.what << ": " << GbkToUtf8(result->text);
    EXPECT_TRUE(result->text.starts_with(kNearMatchHeading)) << c.what;
    EXPECT_EQ(result->text.substr(kNearMatchHeading.size(), 10), bank->Entry(result->entries[0]).substr(0, 10));
  }
}

// A reading numbered as the screen numbers its questions, of a question the
// bank holds word for word, is an exact match: shown without "近似匹配：".
TEST(SearchWithNearMatchesTest, NumberedQuestionsTheBankHoldsAreExact) {
  const auto bank = SampleBank();
  for (const std::string query : {"12.我国最大的淡水湖是哪个？", "12、我国最大的淡水湖是哪个", "第7题：我国最大的淡水湖是哪个？",
                                  "(3)我国最大的淡水湖是哪个？", "3) 我国最大的淡水湖是哪个？", "１２．我国最大的淡水湖是哪个？"}) {
    const auto result = SearchWithNearMatches(*bank, query);
    ASSERT_TRUE(result && !result->entries.empty()) << query;
    EXPECT_EQ(result->entries[0], EntryHolding(*bank, "我国最大的淡水湖")) << query;
    EXPECT_FALSE(result->text.starts_with(kNearMatchHeading)) << query;
  }
  // The bank's own number is no part of the question either.
  const auto numbered = SearchWithNearMatches(*bank, "5.一斤等于多少克？");
  ASSERT_TRUE(numbered && !numbered->entries.empty());
  EXPECT_EQ(numbered->entries[0], EntryHolding(*bank, "一斤等于多少克"));
  EXPECT_FALSE(numbered->text.starts_with(kNearMatchHeading));
}

// A question one key word away from an entry is another question: no
// engine reads 最小 for 最大, adds or drops a negation, or reads another
// name or word, so the entry is not shown, however alike the rest. Showing
// it would show a wrong answer.
TEST(SearchWithNearMatchesTest, TwinsOfAnEntryShowNothing) {
  const auto bank = SampleBank();
  struct Case {
    std::string what, query;
  } cases[] = {
      {"an opposite", "太阳系中体积最小的行星是哪一颗？"},
      {"an opposite in a longer question", "我国面积最小的省级行政区是哪个？"},
      {"a negation added", "银行的“行”与行走的“行”读音不相同吗？"},
      {"a negation dropped", "奥运会五环中有下列哪种颜色？"},
      {"another name", "《西游记》中猪八戒的师父是谁？"},
      {"another word", "熊猫最主要的天敌是什么？"},
      {"another character", "钢琴有多少个黑键？"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SearchBank(*bank, c.query)->entries.empty()) << c.what << ": found exactly";
    const auto result = SearchWithNearMatches(*bank, c.query);
    ASSERT_TRUE(result) << c.what;
    EXPECT_TRUE(result->entries.empty()) << c.what << ": " << GbkToUtf8(result->text);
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
    EXPECT_EQ(result->text, SearchBank(*bank, query)->text) << c.what;
    EXPECT_FALSE(result->text.starts_with(kNearMatchHeading)) << c.what;
  }
  const auto four = SearchWithNearMatches(*bank, "太阳糸中");
  ASSERT_TRUE(four);
  ASSERT_FALSE(four->entries.empty());
  EXPECT_EQ(four->entries[0], EntryHolding(*bank, "太阳系中体积"));
}

// Real banks repeat themselves, series differ in a number, and a screen
// shows a question's middle line with a number in front: what a misread
// query then shows. A generated bank around them gives a bank's statistics.
TEST(SearchWithNearMatchesTest, RepeatsNumbersAndNumberedMiddleLines) {
  const std::vector<std::string> added = {
      "床前明月光，疑是地上霜。举头望明月，低头思故乡。\r\n",
      "床前明月光 疑是地上霜 举头望明月 低头思故乡\r\n",  // the same words, other punctuation
      "下列哪位诗人被称为诗仙？答案：李白\r\n",
      "下列哪位诗人被称为诗仙？答案：太白\r\n",             // the same question, another answer
      "下列哪位诗人被称为诗圣？答案：杜甫\r\n",             // a template, one character apart
      "登鹳雀楼\r\n王之涣\r\n白日依山尽，黄河入海流。\r\n欲穷千里目，更上一层楼。\r\n",
      "湖州歌九十八首其三\r\n汪元量\r\n",
      "湖州歌九十八首其四\r\n汪元量\r\n",
      "偈颂八十七首其九\r\n释慧开\r\n閙市门头，有一句子。\r\n",
      "颂古八十七首其九\r\n释师观\r\n腊月火烧山，毫发不相瞒。\r\n",
      "《代牛言》的作者是谁？ 答案：刘叉\r\n",
      "代牛言\r\n刘叉\r\n渴饮颍水流，饿喘吴门月。\r\n黄金如可种，我力终不竭。\r\n",  // the poem it asks about
      "“海内存知己”的下一句是什么？ 答案：天涯若比邻\r\n",
      "偈颂一百一十七首其三七\r\n释绍昙\r\n正月一，是新年。\r\n",
      "一周又称什么？ 答案：一星期\r\n",
      "两周又称什么？ 答案：半个月\r\n",                   // a template, one character apart
      "一年又称什么？ 答案：一载\r\n",
  };
  std::string plain = GenerateBankText(20000);
  // Questions on one template, as real banks hold them by the thousand: its
  // words tell little, the title all.
  const std::string titles = "春江花月夜山居秋暝送别望岳登高江雪寻隐者不遇清明归园田居饮酒游子吟赋得古原草黄鹤楼早发白帝城";
  for (size_t i = 0; i + 4 <= titles.size(); i += 2) {
    for (size_t j = 0; j < 6; ++j) {
      plain += "#《" + titles.substr(i, 4) + titles.substr((i * 7 + j * 2) % (titles.size() - 2) / 2 * 2, 2) +
               "》的作者是谁？ 答案：某" + std::to_string(i);
    }
  }
  for (const std::string& entry : added) plain += "#" + entry;
  const auto bank = BankSnapshot::FromPlainText(plain);
  const size_t first = bank->size() - added.size();
  struct Case {
    const char* name;
    std::string query;
    std::vector<size_t> shown;  // of the added entries, best first
  } cases[] = {
      {"the same words twice: both show", "床前明月光，疑是地上霜。举头望明且", {0, 1}},
      {"one question, two answers: both show", "下列哪位诗入被称为诗仙？", {2, 3}},
      {"a numbered middle line finds its entry", "12. 欲穷千里日，更上一层楼", {5}},
      {"第12题 in front as well", "第12题：欲穷千里日，更上一层楼", {5}},
      {"an option's letter in front", "B. 欲穷千里日，更上一层楼", {5}},
      {"a misread series title shows its own", "湖州歌九十八普其三", {6}},
      {"another number shows nothing", "湖州歌九十八首其五", {}},
      {"a longer number shows nothing", "湖州歌九十八首其三四", {}},
      {"a shorter number shows nothing", "湖州歌九十首其三", {}},
      // OCR loses the thin 一 now and then: where the query holds no number,
      // it is a character dropped, not another number.
      {"一 dropped where no number stands", "“海内存知己”的下句是什么？", {12}},
      // 一百一十七 is 百一十七, and 一百十七: a 一 before a place is the
      // number's to leave out. Another numeral is another number.
      {"a 一 the number may leave out", "偈颂百一十七首其三七", {13}},
      {"a numeral more before a place is another number", "偈颂二百一十七首其三七", {}},
      // The poem explains the misread question nearly as well, but answers as
      // the question does.
      {"a question asked about a poem the bank holds too", "《代牛言》的作着是淮？", {10}},
      // 偈 and 颂 as an engine reads them now and then: look-alikes tell the
      // title from the one that shares its words but those two.
      {"two look-alikes misread show their own", "偶颁八十七首其九", {8}},
      // A stray character added leaves the entry's words whole, as another
      // question's words are not.
      {"a character added beside a template's other questions", "一对周又称什么？", {14}},
  };
  for (const Case& c : cases) {
    const auto found = SearchWithNearMatches(*bank, c.query);
    ASSERT_TRUE(found) << c.name;
    std::vector<size_t> shown;
    for (size_t entry : found->entries) shown.push_back(entry - first);
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_TRUE(found->text.starts_with(kNearMatchHeading) || c.shown.empty()) << c.name;
  }
}

TEST(SearchWithNearMatchesTest, NearMatchesShowWholeWithinTheLimit) {
  // Entries alike enough to show all at once: whole entries within the
  // limit, heading included, and a line that counts the rest.
  std::string plain;
  for (int i = 0; i < 30; ++i) plain += "长江是中国第一长河，它发源于哪座山脉？答案" + std::to_string(i) + "#";
  const auto bank = BankSnapshot::FromPlainText(plain);
  const std::string query = "长江是中国第一长河，它发淹于哪座山脉？";
  const auto capped = SearchWithNearMatches(*bank, query);
  ASSERT_TRUE(capped);
  EXPECT_TRUE(capped->text.starts_with(kNearMatchHeading));
  EXPECT_TRUE(capped->truncated);
  EXPECT_LE(capped->text.size(), kResultLimit);
  EXPECT_TRUE(capped->text.ends_with(MoreEntriesLine(capped->more)));
  const auto all = SearchWithNearMatches(*bank, query, {.limit = SIZE_MAX});
  EXPECT_FALSE(all->truncated);
  EXPECT_EQ(all->entries.size(), capped->entries.size() + capped->more);
  std::string whole(kNearMatchHeading);
  for (size_t entry : capped->entries) whole += bank->Entry(entry);
  EXPECT_TRUE(capped->text.starts_with(whole));
  EXPECT_TRUE(all->text.starts_with(whole));
}

TEST(SearchWithNearMatchesTest, ASupersededRankingGivesNothing) {
  const auto bank = SampleBank();
  const std::string query = "人体最大的器宫是什么？";
  SearchGenerations generations;
  const std::uint64_t first = generations.Next();
  const std::uint64_t second = generations.Next();
  EXPECT_FALSE(RankNearMatches(*bank, query, {.generations = &generations, .generation = first}));
  const auto newest = RankNearMatches(*bank, query, {.generations = &generations, .generation = second});
  ASSERT_TRUE(newest);
  EXPECT_FALSE(newest->empty());
}

// Each snapshot is searched with its own index, also a snapshot made where
// a freed one was: a bank loaded after another never meets the index of
// the one before.
TEST(SearchWithNearMatchesTest, EachSnapshotHasItsOwnIndex) {
  const std::string banks[] = {"长江发源于哪座山脉？答案：唐古拉山脉#一斤等于多少克？答案：500克",
                               "围棋棋盘上共有多少个交点？答案：361#人体最大的器官是什么？答案：皮肤"};
  const std::string misread[] = {"长江发源于哪一座山脉？", "围棋棋盘上一共有多少个交点？"};
  for (int round = 0; round < 4; ++round) {
    const int which = round % 2;
    const auto bank = BankSnapshot::FromPlainText(banks[which]);
    const auto result = SearchWithNearMatches(*bank, misread[which]);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->entries.size(), 1u) << round << ": " << GbkToUtf8(result->text);
    EXPECT_EQ(result->entries[0], 0u) << round;
  }
}

// The first near searches on a snapshot, all at once, share one build of
// its index: under ThreadSanitizer this shows that none reads it half built.
TEST(SearchWithNearMatchesTest, FirstSearchesAtOnceShareOneIndex) {
  const auto bank = SampleBank();
  const std::string query = "围棋棋盘上共有多少个交点？";
  std::vector<std::string> shown(4);
  std::vector<std::thread> searches;
  for (std::string& text : shown) {
    searches.emplace_back([&] { text = SearchWithNearMatches(*bank, query)->text; });
  }
  for (auto& t : searches) t.join();
  for (const std::string& text : shown) {
    EXPECT_TRUE(text.starts_with(std::string(kNearMatchHeading) + "围棋棋盘")) << GbkToUtf8(text);
  }
}

}  // namespace
}  // namespace yz
