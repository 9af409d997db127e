// What an entry answers. An entry holds its question, then 答案, a colon and
// the answer ("长江有多长？答案：约6300千米"); a question may hold 答案 itself
// ("…的答案是"), so the answer is what follows the last one. Every reader of
// an entry's answer (the near matches' same answer, the option it marks,
// 复制答案) reads it here. Cases: tests/bank/entry_answer_test.cpp.
#pragma once

#include <optional>
#include <string_view>

namespace yz {

struct EntryParts {
  std::string_view question;                 // the entry before its last 答案; all of it without one
  std::optional<std::string_view> answer{};  // what follows that 答案, past a colon; none without one
};

EntryParts SplitEntry(std::string_view entry);

// The text after an answer's 答案 past the blanks (spaces, tabs, ideographic
// spaces) and a colon (： or :) that follow it, and the blanks after that.
std::string_view PastAnswerColon(std::string_view afterMark);

}  // namespace yz
