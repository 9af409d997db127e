// The option to click. When a question came framed with its options
// (framed_question.h) and the search shows entries, the result box starts
// with "选B：500克" when the first entry answers exactly one of the options,
// so the player need not find the stored answer among the options by eye
// while the clock runs. When none or several fit, there is no mark: a wrong
// mark costs the question, a missing one only a look.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "bank/search.h"
#include "ocr/framed_question.h"

namespace yz {

// Which option the entry answers, compared in the comparable form (half
// width, without punctuation or spaces). What the entry answers is its
// answer part (bank/entry_answer.h); a letter A-D there answers by the
// entry's own option of that letter, when it lists options. An option
// answers when its text occurs in that (cases: OptionMarkTest.Table in
// tests/ocr/option_mark_test.cpp):
//  - an option of one character only when the answer part equals it, as one
//    character occurs almost anywhere;
//  - when several occur ("500克" and "1500克" in "1500克"), the one that
//    equals the answer part, if exactly one does;
//  - when none occurs, the option that is the answer part with a character
//    in three misread, if exactly one is and every other option differs
//    from it by two characters more: OCR misreads options as it misreads
//    questions; for an answer of two characters (a name, mostly), one
//    misread, if every other option differs from it in both; a character
//    that a real engine reads for the answer's now and then (a look-alike,
//    near/lookalikes.h) counts as the answer's own, and so a one-character
//    answer may be read as its look-alike; never with other numbers than
//    the answer's, which make another answer;
//  - never an option whose letter was read twice, which says nothing of
//    where to click.
std::optional<size_t> AnsweredOption(std::string_view entry, const std::vector<QuestionOption>& options);

// Whether an entry answers one of the options, for the near matches to
// weigh (SearchOptions::answersOption); empty without options.
std::function<bool(std::string_view entry)> AnswersOneOf(std::vector<QuestionOption> options);

// The line that starts the result box, "选B：500克" and CR LF (the letter and
// the text as recognised), for the first entry shown and the other entries
// shown that hold the same question: banks repeat a question with another
// answer, or with an answer the options do not hold. Empty when they answer
// no option, or different ones: then the mark would be a guess; and
// empty for a near match that is not sure (SearchResult::sure): an entry
// whose answer is among the options is not, by that, the question asked.
std::string OptionMarkLine(const BankSnapshot& bank, const SearchResult& shown,
                           const std::vector<QuestionOption>& options);

// What the result box shows for a query read with its options: the mark's
// line, then what SearchWithNearMatches shows, the whole within
// search.limit. When the mark and the entries do not fit together, the
// entries are laid out again in what the mark leaves (fewer of them, or
// the last cut, and the line that counts the rest), and when that changes
// the mark, there is none. Nothing when superseded.
std::optional<std::string> MarkedSearch(const BankSnapshot& bank, std::string_view query,
                                        const std::vector<QuestionOption>& options, SearchOptions search = {});
// The same, and whether the search found any entry, exactly or nearly: a
// reading whose search found none is one the bank lacks.
struct MarkedResult {
  std::string text;
  bool found = false;
};
std::optional<MarkedResult> MarkedSearchResult(const BankSnapshot& bank, std::string_view query,
                                               const std::vector<QuestionOption>& options, SearchOptions search = {});

}  // namespace yz
