// The search: the entries of the bank, in bank order and each once, that
// contain the query or whose pinyin-initials key contains it. Widths do not
// count: an entry matches when its half-width form contains the query's
// (长河，它 and 长河,它 find the same entries), and it is shown as stored.
// Nor does the case of Latin letters: dna finds DNA, and ZG the key zg, as
// players type letters in either case (a key holds the entry's own letters
// as they are, and initials in lower case).
// A search never changes the bank, so its results never depend on the
// searches before it. Cases: tests/bank/search_test.cpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"

namespace yz {

// The result box holds at most this many GBK bytes.
inline constexpr size_t kResultLimit = 300;

// Every change of either search box starts a search with a new generation;
// a search whose generation is no longer the newest stops, and its output is
// dropped, so the result box only ever shows the newest query's results.
class SearchGenerations {
 public:
  std::uint64_t Next() { return newest_.fetch_add(1, std::memory_order_acq_rel) + 1; }
  bool IsNewest(std::uint64_t generation) const {
    return newest_.load(std::memory_order_acquire) == generation;
  }

 private:
  std::atomic<std::uint64_t> newest_ = 0;
};

struct SearchResult {
  std::vector<size_t> entries{};  // those shown: ascending, or best first for near matches
  std::string text{};             // the entries as shown, one after another, within the limit
  size_t more = 0;              // entries found that had no room, which the text's last line counts
  bool truncated = false;       // whether the limit cut an entry or left any out
  // Whether the first entry shown is the question asked for sure: found
  // exactly, or nearly with every difference a misreading an engine is
  // known to make (NearMatch::guessedReads). The option to click is marked
  // only then.
  bool sure = true;
  // Every entry found, in the order shown, those without room too, and what
  // the text shows before them (近似匹配's line): the same result laid out
  // within another limit (LaidOutAgain) needs no second search.
  std::vector<size_t> found{};
  std::string_view heading{};
};

// Whether the result box shows the whole text, wrapped as it wraps it.
using FitsBox = std::function<bool(std::string_view text)>;

struct SearchOptions {
  size_t limit = kResultLimit;
  // When set, what is shown must also fit the box: whole entries are laid
  // out while the text fits it as well as the limit.
  FitsBox fits{};
  // When set, the search stops as soon as generation is no longer the newest.
  const SearchGenerations* generations = nullptr;
  std::uint64_t generation = 0;
  // Whether an entry answers one of the options read with the query (a
  // question framed with its options): the near matches count it as
  // evidence that the entry is the one asked.
  std::function<bool(std::string_view entry)> answersOption{};
  // For tests: when set, receives the characters the exact search stepped
  // over to tell whether its matches start on one. However many matches an
  // entry holds, that stays within its length.
  size_t* characterSteps = nullptr;

  // Whether a newer search has started: this one's output would be dropped.
  bool Superseded() const { return generations && !generations->IsNewest(generation); }
};

// The last line of a result whose entries did not all fit: "还有N条，请多输入
// 几个字". Bytes, as the fuzzers' clang cannot compile literals to GBK.
std::string MoreEntriesLine(size_t more);

// Lays the entries out after what the result holds, within the limit (and
// the box, when fits is set): whole entries in order while they fit, and
// when some do not, the line that says how many, which fits too. An entry
// that alone is longer than the room is shown cut on a character. Empty
// entries are passed over.
void LayOutEntries(SearchResult& result, const std::vector<size_t>& entries, const BankSnapshot& bank,
                   size_t limit, const FitsBox& fits = {});

// The query without the question number it starts with ("12.", "12、",
// "12)", "(12)", "第7题：", "12 " before a character), in half width; empty
// when it starts with none, or holds nothing else. A screen numbers its
// questions and a bank need not, so a reading is searched without it first.
std::string WithoutQuestionNumber(std::string_view query);

// The first entry's answer in what the result box shows: what follows the
// first "答案" (past a colon and blanks), to the end of its line, the blanks
// at its end left out; empty when the text shows none. 复制答案 copies it.
std::string_view FirstShownAnswer(std::string_view shown);

// The same entries found, laid out again within another limit (and box).
SearchResult LaidOutAgain(const SearchResult& result, const BankSnapshot& bank, size_t limit,
                          const FitsBox& fits = {});

// Nothing when superseded; an empty result for an empty query or bank.
std::optional<SearchResult> SearchBank(const BankSnapshot& bank, std::string_view query,
                                       const SearchOptions& options = {});

}  // namespace yz
