// The loaded bank: loads publish whole snapshots, searches keep theirs.
#include "bank/question_bank.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bank/bank_file.h"
#include "bank/search.h"
#include "base/files.h"

namespace yz {
namespace {

// Loads and searches all at once on one bank; run under ThreadSanitizer this
// shows that no search reads a released or half-written entry.
TEST(QuestionBankTest, LoadsAndSearchesRaceSafely) {
  QuestionBank bank;
  std::atomic<bool> stop = false;
  std::vector<std::thread> threads;
  for (int loader = 0; loader < 2; ++loader) {
    threads.emplace_back([&, loader] {
      for (int round = 0; round < 30; ++round) {
        std::string plain;
        for (int i = 0; i < 200 + round * 10 * loader; ++i) plain += "ＡＢ第" + std::to_string(i) + "题　长江#";
        bank.Publish(bank.BeginLoad(), BankSnapshot::FromPlainText(plain));
      }
      stop = true;
    });
  }
  std::atomic<int> searches = 0;
  for (int searcher = 0; searcher < 3; ++searcher) {
    threads.emplace_back([&] {
      const char* queries[] = {"AB", "ＡＢ", "d1", "长江", "B第1"};
      for (int i = 0; !stop || i < 10; ++i) {
        const auto snapshot = bank.Snapshot();
        const auto result = SearchBank(*snapshot, queries[i % 5]);
        ASSERT_TRUE(result);
        for (size_t entry : result->entries) ASSERT_LT(entry, snapshot->size());
        if (snapshot->size()) {
          ASSERT_FALSE(snapshot->Entry(snapshot->size() - 1).empty());
        }
        ++searches;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_GT(searches, 0);
  const auto last = bank.Snapshot();
  EXPECT_TRUE(SearchBank(*last, "AB")->text.starts_with("ＡＢ第0题　长江"));  // as stored
}

// An entry is held to kLongestEntry bytes, cut on a character: a bank whose
// "#" went missing still loads whole and searches in time.
// A text taken in two parts side by side gives the snapshot taken whole,
// wherever the cut falls: beside empty entries, after a lone lead byte that
// takes the separator into a character, before a trailing separator.
TEST(QuestionBankTest, TwoPartsGiveTheSnapshotOfTheWhole) {
  std::string large;
  for (int i = 0; large.size() < (3u << 20); ++i) {
    large += "第" + std::to_string(i) + "题：长江是中国第一长河，它发源于哪座山脉？ 答案：唐古拉山脉#";
  }
  const struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"a large bank", large},
      {"empty entries", "ab#cd##ef##gh#"},
      {"separators only", "####"},
      {"a separator first", "#abc#def#ghi"},
      {"lead bytes before separators", "\xB3#\xA4\xBD#\xAD#x#\xB3\xA4#y#z"},
      {"a separator a lead byte takes, past the middle", "abcdefgh#ij\xB3#kl#mn"},
      {"the same after a run of pairs", "abcdefgh#i\xB3\xA4\xC1#kl#mn"},
      {"a lone lead byte last", "abc#def#\xB3"},
      {"full-width forms", "\xA3\xC1\xA3\xC2#\xA3\xA1#ab#\xA3\xC3"},
      {"no separator", "abcdefgh"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    const auto whole = BankSnapshot::FromPlainText(c.text, 1);
    const auto halves = BankSnapshot::FromPlainText(c.text, 2);
    ASSERT_EQ(halves->size(), whole->size()) << c.what;
    for (size_t i = 0; i < whole->size(); ++i) {
      ASSERT_EQ(halves->Entry(i), whole->Entry(i)) << c.what << ", entry " << i;
      ASSERT_EQ(halves->HalfWidthEntry(i), whole->HalfWidthEntry(i)) << c.what << ", entry " << i;
      ASSERT_EQ(halves->Key(i), whole->Key(i)) << c.what << ", entry " << i;
    }
  }
}

TEST(QuestionBankTest, ARunawayEntryIsHeldToItsLimit) {
  const std::string runaway = "a" + std::string(100 * 1024, '\xB0');  // a, then 啊-like pairs
  const auto bank = BankSnapshot::FromPlainText(runaway + "#next");
  ASSERT_EQ(bank->size(), 2u);
  EXPECT_EQ(bank->Entry(0), runaway.substr(0, kLongestEntry - 1));  // kLongestEntry would split a pair
  EXPECT_EQ(bank->Entry(1), "next");
}

TEST(QuestionBankTest, AnOlderLoadDoesNotReplaceANewerBank) {
  QuestionBank bank;
  const std::uint64_t slow = bank.BeginLoad();
  const std::uint64_t fast = bank.BeginLoad();
  EXPECT_TRUE(bank.Publish(fast, BankSnapshot::FromPlainText("新#题")));
  EXPECT_FALSE(bank.Publish(slow, BankSnapshot::FromPlainText("旧")));
  EXPECT_EQ(bank.Snapshot()->size(), 2u);
}

// The load says whether the file held a bank: an update restores the old
// one when the new one does not load.
TEST(QuestionBankTest, ALoadSaysWhetherItFoundEntries) {
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    bool loads;
    size_t entries;    // that hold text, as the bank line counts them
  } cases[] = {
      {"a bank", EncodeBankFile("题目？ 答案：甲#题目？ 答案：乙", "1"), true, 2},
      {"a bank with empty entries too", EncodeBankFile("##题目？ 答案：甲#", "1"), true, 1},
      {"blank pieces between entries", EncodeBankFile("甲#\r\n#乙# 　#丙#", "1"), true, 3},
      {"only separators", EncodeBankFile("###", "1"), false, 0},
      {"an error page", "<html>404</html>", false, 0},
      {"no file", "", false, 0},
  };
  for (const Case& c : cases) {
    const std::string path = RunDirectory() + "/loaded-bank.txt";
    std::remove(path.c_str());
    if (!c.file.empty()) {
      ASSERT_TRUE(WriteWholeFile(path, c.file));
    }
    QuestionBank bank;
    const BankLoad load = LoadQuestionBank(bank, path);
    EXPECT_EQ(load.state == BankFileState::kLoaded, c.loads) << c.name;
    EXPECT_EQ(load.entries, c.entries) << c.name;
  }
}

}  // namespace
}  // namespace yz
