// What an entry answers: what follows its last 答案, past a colon.
#include "bank/entry_answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace yz {
namespace {

TEST(EntryAnswerTest, SplitEntry) {
  const struct Case {
    std::string entry;
    std::string question;
    std::optional<std::string> answer;
  } cases[] = {
      {"长江有多长？答案：约6300千米", "长江有多长？", "约6300千米"},
      {"长江有多长？答案: 约6300千米", "长江有多长？", "约6300千米"},
      {"长江有多长？答案　：　约6300千米 ", "长江有多长？", "约6300千米 "},  // the end is kept
      {"长江有多长？答案约6300千米", "长江有多长？", "约6300千米"},
      {"这道题的答案是什么？\r\nA.甲\r\nB.乙\r\n答案：B", "这道题的答案是什么？\r\nA.甲\r\nB.乙\r\n", "B"},  // the last
      {"长江有多长？答案：", "长江有多长？", ""},
      {"长江有多长？", "长江有多长？", std::nullopt},
      {"答 案：木星", "答 案：木星", std::nullopt},
      {"", "", std::nullopt},
  };
  for (const Case& c : cases) {
    const EntryParts parts = SplitEntry(c.entry);
    EXPECT_EQ(parts.question, c.question) << c.entry;
    EXPECT_EQ(parts.answer, c.answer) << c.entry;
  }
}

TEST(EntryAnswerTest, PastAnswerColon) {
  EXPECT_EQ(PastAnswerColon("：木星"), "木星");
  EXPECT_EQ(PastAnswerColon(" : 木星\r\n"), "木星\r\n");
  EXPECT_EQ(PastAnswerColon("：：木星"), "：木星");  // one colon
  EXPECT_EQ(PastAnswerColon("木星"), "木星");
}

}  // namespace
}  // namespace yz
