#include "bank/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bank/bank_file.h"

namespace yz {
namespace {

using Entries = std::vector<size_t>;

std::string Shown(const BankSnapshot& bank, std::string_view query) {
  return SearchBank(bank, query)->text;
}
Entries Found(const BankSnapshot& bank, std::string_view query) {
  return SearchBank(bank, query)->entries;
}

TEST(SearchBankTest, LiteralAndPinyinMatches) {
  const auto bank = BankSnapshot::FromPlainText(
      "中国的首都？北京#第3题：长江#行不行#快乐#阿里山#\xD6\xD0\xB9\xFA#多行\r\n答案");
  struct Case {
    std::string query;
    Entries entries;
  } cases[] = {
      {"zg", {0, 5}},       // by key; 中国 also as bytes in entry 5
      {"ZG", {0, 5}},       // letters match either case
      {"北京", {0}},
      {"d3", {1}},          // digits stay among the initials
      {"3题", {1}},
      {"cj", {1}},          // 长 counts as chang
      {"xbx", {2}},         // 行 as xing
      {"kl", {3}},          // 乐 as le
      {"a", {4, 6}},        // 阿, and the "da" of 答案
      {"中国", {0, 5}},
      {"中华", {}},         // no literal match, and a Chinese query never matches a key
      {"\xD0\xB9", {}},     // bytes that straddle two characters are no match
      {"\r\n", {6}},
      {"dx\r\nda", {6}},
      {"", {}},
      {std::string("\0", 1), {}},             // a text ends at its first zero byte
      {std::string("cj\0zz", 5), {1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Found(*bank, c.query), c.entries) << "query: " << c.query;
  }
  // Entries found through their key are shown as stored.
  EXPECT_EQ(Shown(*bank, "d3"), "第3题：长江");
  EXPECT_EQ(Shown(*bank, "zg"), "中国的首都？北京中国");  // appended with nothing between
}

// Latin letters match in either case, in the entries' own text and in the
// pinyin keys alike; a query that worked before finds what it found, in
// bank order, shown as stored. Only letters that are characters of their
// own fold: a trail byte that is a letter's code matches only itself.
TEST(SearchBankTest, LettersMatchEitherCase) {
  const auto bank = BankSnapshot::FromPlainText(
      "DNA的中文名称是什么？脱氧核糖核酸#WTO是哪个组织？世界贸易组织#中国的首都？北京#"
      "dna双螺旋结构由谁提出#第3题：2008年奥运会在北京举办#丄");
  struct Case {
    std::string query;
    Entries entries;
  } cases[] = {
      {"DNA", {0, 3}},
      {"dna", {0, 3}},
      {"Dna", {0, 3}},
      {"ｄｎａ", {0, 3}},      // full width, as an input method may give
      {"wto", {1}},
      {"WtO", {1}},
      {"zg", {2}},            // by key
      {"ZG", {2}},
      {"Zgd", {2}},
      {"BJ", {2, 4}},         // 北京 in both
      {"dna的", {0}},         // letters and Chinese together: the entry's text only
      {"DNA双", {3}},
      {"wto是哪个", {1}},
      {"wto世界", {}},
      {"2008", {4}},
      {"d3t", {4}},
      {"D3T:2008", {4}},      // initials, and digits and punctuation as they are
      {"乤", {}},             // 81 61: the entry's 丄 is 81 41
      {"dnb", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Found(*bank, c.query), c.entries) << "query: " << c.query;
  }
  EXPECT_EQ(Shown(*bank, "dna"), "DNA的中文名称是什么？脱氧核糖核酸dna双螺旋结构由谁提出");
}

// The number a screen puts before its question, in the forms it takes and
// in either width; numbers that are part of the question stay.
TEST(SearchBankTest, WithoutQuestionNumber) {
  const struct Case {
    const char* query;
    const char* unnumbered;  // "" when it starts with no question number
  } cases[] = {
      {"12.我国最大的淡水湖是哪个？", "我国最大的淡水湖是哪个?"},
      {"12、长江", "长江"},
      {"12. 长江", "长江"},
      {"１２．长江", "长江"},
      {"第7题：长江", "长江"},
      {"第７题 长江", "长江"},
      {"第7题长江", "长江"},
      {"(3)长江", "长江"},
      {"（3）长江", "长江"},
      {"3)长江", "长江"},
      {"3）长江", "长江"},
      {"12 长江", "长江"},
      {"  5.长江", "长江"},
      {"3.14是圆周率吗", ""},       // a number of the question
      {"2008年奥运会在哪里举办", ""},
      {"1000米等于多少千米", ""},
      {"12 34", ""},
      {"3 km是多远", ""},
      {"第几题", ""},
      {"12.", ""},                  // nothing else
      {"长江", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutQuestionNumber(c.query), c.unnumbered) << c.query;
}

// 复制答案 copies what follows the first entry's 答案 in the result box.
TEST(SearchBankTest, FirstShownAnswer) {
  const struct Case {
    const char* shown;
    const char* answer;
  } cases[] = {
      {"太阳系中体积最大的行星是哪一颗？答案：木星\r\n", "木星"},
      {"选B：木星\r\n太阳系中体积最大的行星？答案：木星\r\n", "木星"},  // after the option's mark
      {"近似匹配：\r\n长江有多长？答案: 约6300千米 \r\n黄河？答案：5464千米", "约6300千米"},
      {"长江？答案 长江\r\n", "长江"},
      {"答案：", ""},
      {"题库 2026.12.1，共 60 题", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstShownAnswer(c.shown), c.answer) << c.shown;
}

TEST(SearchBankTest, EmptyEntriesAreNeverListed) {
  const auto bank = BankSnapshot::FromPlainText("#a##a#");
  EXPECT_EQ(bank->size(), 4u);  // "", a, "", a: the trailing "#" adds none
  EXPECT_EQ(Found(*bank, "a"), (Entries{1, 3}));
}

// Widths never decide a search: a query finds the entries whose half-width
// form holds its half-width form, shown as stored; and no search changes
// the bank, so the order of searches changes nothing.
TEST(SearchBankTest, PunctuationWidthNeverDecides) {
  const auto bank = BankSnapshot::FromPlainText("长江是中国第一长河，它发源于哪座山脉？#ＡＢ选项#ＡＢ#CD#第3题:长江");
  struct Case {
    std::string query;
    Entries entries;
  } cases[] = {
      {"长河，它", {0}},  // the comma an input method gives, as the entry holds it
      {"长河,它", {0}},
      {"山脉?", {0}},
      {"ＡＢ", {1, 2}},
      {"AB", {1, 2}},     // by the half-width form, and by key
      {"B选", {1}},
      {"ＣＤ", {3}},
      {"cd", {3}},        // letters match either case
      {"3题：长", {4}},
      {"：", {4}},
  };
  // Twice over, in order and back again: what was searched before never counts.
  for (int round = 0; round < 2; ++round) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      const Case& c = cases[round == 0 ? k : std::size(cases) - 1 - k];
      EXPECT_EQ(Found(*bank, c.query), c.entries) << "query: " << c.query << " round " << round;
    }
  }
  EXPECT_EQ(Shown(*bank, "AB"), "ＡＢ选项ＡＢ");
  EXPECT_EQ(bank->Entry(0), "长江是中国第一长河，它发源于哪座山脉？");
}

// The result box holds whole entries within its limit, and a last line that
// counts those without room; only an entry longer than the box alone is cut.
TEST(SearchBankTest, WholeEntriesWithinTheLimitAndALineForTheRest) {
  std::string plain;
  for (int i = 0; i < 100; ++i) plain += "题目" + std::to_string(i) + "\r\n#";
  const auto many = BankSnapshot::FromPlainText(plain);
  const auto capped = SearchBank(*many, "tm");
  ASSERT_TRUE(capped);
  EXPECT_LE(capped->text.size(), kResultLimit);
  EXPECT_TRUE(capped->truncated);
  EXPECT_EQ(capped->entries.size() + capped->more, 100u);
  EXPECT_TRUE(capped->text.ends_with("\r\n" + MoreEntriesLine(capped->more))) << capped->text;
  EXPECT_EQ(MoreEntriesLine(capped->more), "还有" + std::to_string(capped->more) + "条，请多输入几个字");
  std::string whole;
  for (size_t entry : capped->entries) whole += many->Entry(entry);
  EXPECT_TRUE(capped->text.starts_with(whole));  // every entry shown is whole
  const auto all = SearchBank(*many, "tm", {.limit = SIZE_MAX});
  EXPECT_EQ(all->entries.size(), 100u);
  EXPECT_EQ(all->more, 0u);
  EXPECT_FALSE(all->truncated);

  const std::string X10(10, 'x'), R12 = "a" + X10.substr(1) + "\r\n";
  struct Case {
    const char* name;
    std::string plain;
    size_t limit;
    std::string text;
  } cases[] = {
      // Entries of 12 bytes; the line takes 23, and 2 for a line break.
      {"all fit", "ax\r\n#ay\r\n", 20, "ax\r\nay\r\n"},
      {"the line needs room too", R12 + "#" + R12 + "#" + R12 + "#" + R12 + "#" + R12, 50,
       R12 + R12 + MoreEntriesLine(3)},
      {"a line break before the line", "a" + X10 + "#a" + X10 + "#a" + X10 + "#a" + X10, 40,
       "a" + X10 + "\r\n" + MoreEntriesLine(3)},
      {"one too long, cut on a character", "a" + std::string(20, '\xB0') + "#x", 14, "a" + std::string(12, '\xB0')},
      {"one too long, cut before the line", "a" + std::string(40, '\xB0') + "#a2", 30,
       "a" + std::string(4, '\xB0') + "\r\n" + MoreEntriesLine(1)},
  };
  for (const Case& c : cases) {
    const auto bank = BankSnapshot::FromPlainText(c.plain);
    EXPECT_EQ(SearchBank(*bank, "a", {.limit = c.limit})->text, c.text) << c.name;
  }
}

// The result box of a window the player made larger holds as many whole
// entries as it shows, not only the first 300 bytes' worth: the box's
// measure decides with the limit, the line that counts the rest included.
TEST(SearchBankTest, WholeEntriesWithinWhatTheBoxShows) {
  // A box of four lines of ten bytes, each line of the text wrapped there.
  const FitsBox fourLines = [](std::string_view text) {
    size_t lines = 0;
    for (size_t start = 0; start <= text.size();) {
      const size_t end = std::min(text.find("\r\n", start), text.size());
      lines += std::max<size_t>(1, (end - start + 9) / 10);
      start = end + 2;
    }
    return lines <= 4;
  };
  const std::string R8 = "a1234567\r\n", Long = "a" + std::string(60, 'x');
  struct Case {
    const char* name;
    std::string plain;
    std::string text;
  } cases[] = {
      {"all fit", "ax\r\n#ay\r\n", "ax\r\nay\r\n"},
      {"as many as the box shows", R8 + "#" + R8 + "#" + R8, R8 + R8 + R8},
      // The line takes three of its lines.
      {"and room for the line", R8 + "#" + R8 + "#" + R8 + "#" + R8 + "#" + R8, R8 + MoreEntriesLine(4)},
      {"one too long, cut to the box", Long, Long.substr(0, 40)},
      {"one too long, cut before the line", Long + "#a2", Long.substr(0, 10) + "\r\n" + MoreEntriesLine(1)},
  };
  for (const Case& c : cases) {
    const auto bank = BankSnapshot::FromPlainText(c.plain);
    const std::string shown = SearchBank(*bank, "a", {.limit = 4096, .fits = fourLines})->text;
    EXPECT_EQ(shown, c.text) << c.name;
    EXPECT_TRUE(fourLines(shown)) << c.name;
  }
}

// A long entry that holds the query's bytes at every place no character
// starts: none is a match, and the search steps through the entry once,
// rather than from its start again for each (which took minutes on a 320 KB
// entry). The smaller entries come first: a walk that grows faster than the
// entry fails there at once.
TEST(SearchBankTest, FalseMatchesInALongEntryAreSteppedOverOnce) {
  for (const size_t bytes : {3200, 32000, 320000}) {
    std::string entry;
    while (entry.size() < bytes) entry += "\xB0\xA1";  // 啊啊啊…: A1 B0 lies between every two
    const auto bank = BankSnapshot::FromPlainText(entry + "#\xA1\xB0");
    size_t steps = 0;
    const std::optional<SearchResult> found = SearchBank(*bank, "\xA1\xB0", {.characterSteps = &steps});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->entries, Entries{1}) << bytes;
    ASSERT_LE(steps, entry.size()) << bytes;
  }
}

TEST(SearchBankTest, ASupersededSearchGivesNothing) {
  const auto bank = BankSnapshot::FromPlainText("中国#美国");
  SearchGenerations generations;
  const std::uint64_t first = generations.Next();
  const std::uint64_t second = generations.Next();
  EXPECT_FALSE(SearchBank(*bank, "g", {.generations = &generations, .generation = first}));
  const auto newest = SearchBank(*bank, "g", {.generations = &generations, .generation = second});
  ASSERT_TRUE(newest);
  EXPECT_EQ(newest->entries, (Entries{0, 1}));
}

// Searches started in quick succession, each on its own thread, hand their
// results to a result box that keeps only the newest generation's: whatever
// the threads' order, the box ends with the last query's results, once.
TEST(SearchBankTest, OnlyTheNewestQueryReachesTheResultBox) {
  std::string plain;
  for (int i = 0; i < 3000; ++i) plain += (i % 3 ? "长江第" : "黄河第") + std::to_string(i) + "题#";
  QuestionBank bank;
  bank.Publish(bank.BeginLoad(), BankSnapshot::FromPlainText(plain));
  SearchGenerations generations;
  std::mutex boxMutex;
  std::uint64_t boxGeneration = 0;
  std::string box;
  std::vector<std::thread> searches;
  for (const char* query : {"c", "cj", "cjd"}) {
    const std::uint64_t generation = generations.Next();
    searches.emplace_back([&, query, generation] {
      const auto result = SearchBank(*bank.Snapshot(), query,
                                     {.generations = &generations, .generation = generation});
      std::lock_guard lock(boxMutex);  // the UI thread's side: drop what is stale
      if (result && generations.IsNewest(generation) && generation > boxGeneration) {
        boxGeneration = generation;
        box = result->text;
      }
    });
  }
  for (auto& t : searches) t.join();
  EXPECT_EQ(box, SearchBank(*bank.Snapshot(), "cjd")->text);
  EXPECT_EQ(box.find("黄河"), std::string::npos);
  EXPECT_EQ(box.substr(0, 18), "长江第1题长江第2题");
}

}  // namespace
}  // namespace yz
