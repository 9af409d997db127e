#include "ocr/option_mark.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "bank/entry_answer.h"
#include "base/gbk.h"
#include "base/text.h"
#include "near/comparable_form.h"
#include "near/lookalikes.h"
#include "near/near_match.h"

namespace yz {
namespace {

// How much of an entry's question its own options are looked for in.
constexpr size_t kOwnOptionsLimit = 1024;

// What the entry answers in comparable form: its answer (SplitEntry), or the
// text of its own option that the answer names by letter.
std::optional<std::vector<ComparableUnit>> AnswerUnits(const EntryParts& parts) {
  if (!parts.answer) return std::nullopt;
  std::vector<ComparableUnit> answer = ComparableUnits(*parts.answer);
  if (answer.size() == 1 && answer[0] >= 'a' && answer[0] <= 'd') {
    const char letter = static_cast<char>('A' + (answer[0] - 'a'));
    // An entry lists its options under its question, within its first
    // kilobyte: a passage after them is no option's.
    for (const QuestionOption& own : ReadFramedQuestion(CutOnCharacter(parts.question, kOwnOptionsLimit)).options) {
      if (own.letter == letter) return ComparableUnits(own.text);
    }
  }
  return answer;
}

bool IsLatin(ComparableUnit unit) { return unit >= 'a' && unit <= 'z'; }

// Whether the part occurs in the text, in time in proportion to both
// (Knuth-Morris-Pratt): an entry of many kilobytes and an option read as a
// long run of one character would take their product otherwise.
bool Contains(const std::vector<ComparableUnit>& text, const std::vector<ComparableUnit>& part) {
  if (part.empty()) return true;
  std::vector<size_t> border(part.size());  // the longest proper border of part[0..k]
  for (size_t k = 1, b = 0; k < part.size(); ++k) {
    while (b > 0 && part[k] != part[b]) b = border[b - 1];
    if (part[k] == part[b]) ++b;
    border[k] = b;
  }
  for (size_t k = 0, matched = 0; k < text.size(); ++k) {
    while (matched > 0 && text[k] != part[matched]) matched = border[matched - 1];
    if (text[k] == part[matched] && ++matched == part.size()) return true;
  }
  return false;
}

// How often an OCR engine must read a character as another for an option
// read so to count as the answer's own character.
constexpr double kOptionLookalike = 0.01;

// What a numeral read as another costs: more than any answer allows, as a
// number changed is another answer (9了 is not 7了).
constexpr size_t kNumberEdit = SIZE_MAX / 2;

// The characters to insert, drop or replace to turn the option read into the
// answer, a look-alike of the answer's character counting as that character.
size_t EditDistance(const std::vector<ComparableUnit>& a, const std::vector<ComparableUnit>& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      const bool same = a[i - 1] == b[j - 1] || ReadsAs(b[j - 1], a[i - 1], kOptionLookalike);
      const size_t replaced = same ? 0 : IsNumeral(a[i - 1]) && IsNumeral(b[j - 1]) ? kNumberEdit : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + replaced});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::vector<ComparableUnit> Numerals(const std::vector<ComparableUnit>& units) {
  std::vector<ComparableUnit> numerals;
  std::copy_if(units.begin(), units.end(), std::back_inserter(numerals), IsNumeral);
  return numerals;
}

// The numbers of two numerals or more, in order.
std::vector<std::vector<ComparableUnit>> Numbers(const std::vector<ComparableUnit>& units) {
  std::vector<std::vector<ComparableUnit>> numbers;
  for (auto at = units.begin(); at != units.end();) {
    const auto end = std::find_if_not(at, units.end(), IsNumeral);
    if (end - at >= 2) numbers.emplace_back(at, end);
    at = end == at ? at + 1 : end;
  }
  return numbers;
}

bool IsSubsequence(const std::vector<ComparableUnit>& part, const std::vector<ComparableUnit>& whole) {
  auto at = whole.begin();
  for (const ComparableUnit u : part) {
    at = std::find(at, whole.end(), u);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

// Whether the option may be the answer as far as its numbers go. OCR reads
// a numeral for another character now and then (张十 for 张埴, "说白了7"),
// and another character for a numeral (干 for 千), but a number read as
// another is another answer: 9了 is not 7了, 其二二 not 其二, even where the
// edits around it are few.
bool NumbersAgree(const std::vector<ComparableUnit>& option, const std::vector<ComparableUnit>& answer) {
  if (Numbers(option) != Numbers(answer)) return false;
  const std::vector<ComparableUnit> read = Numerals(option), meant = Numerals(answer);
  return IsSubsequence(read, meant) || IsSubsequence(meant, read);
}

// An answer of at least this many characters may be recognised with one in
// this many of them misread.
constexpr size_t kMisreadEvery = 3;
// The longest answer an option is taken for with characters misread.
constexpr size_t kLongestMisreadAnswer = 64;
// A name's length: an answer of two characters (a name, mostly) may have
// one of them misread, though kMisreadEvery would allow none.
constexpr size_t kNameAnswer = 2;
// How many edits further every other option stays: one for an answer of up
// to kShortAnswer characters, two for a longer one.
constexpr size_t kShortAnswer = 3;
constexpr size_t kShortMargin = 1, kLongMargin = 2;
// A longer answer may have kFarMisreads in kFarMisreadsOf misread when
// every other option stays kFarMargin edits further.
constexpr size_t kFarMisreads = 2, kFarMisreadsOf = 5;
constexpr size_t kFarMargin = 3;

// The option that is the answer read with a misread character or so, when
// no option's text occurs: the closest, within the misreads an answer of
// that length allows, and every other option well further.
std::optional<size_t> MisreadOption(const std::vector<ComparableUnit>& answer,
                                    const std::vector<std::vector<ComparableUnit>>& optionUnits) {
  // A two-character answer (a name, mostly) may have one of them misread,
  // when every other option differs from it in both. A longer answer may
  // have two in five misread when every other option stays three edits
  // further.
  const size_t allowed = answer.size() == kNameAnswer ? 1 : answer.size() / kMisreadEvery;
  const size_t margin = answer.size() <= kShortAnswer ? kShortMargin : kLongMargin;
  const size_t allowedFar = std::max(allowed, answer.size() * kFarMisreads / kFarMisreadsOf);
  // No option is that long: an answer of a passage is marked as it occurs.
  if (answer.size() > kLongestMisreadAnswer) return std::nullopt;
  std::optional<size_t> close;
  size_t closeEdits = SIZE_MAX, otherEdits = SIZE_MAX;
  for (size_t k = 0; k < optionUnits.size(); ++k) {
    if (optionUnits[k].empty()) continue;
    // An option whose length alone keeps it further than any answer allows
    // needs no alignment: its distance is at least that difference.
    const size_t lengths = std::max(optionUnits[k].size(), answer.size()) - std::min(optionUnits[k].size(), answer.size());
    const size_t edits = !NumbersAgree(optionUnits[k], answer)      ? kNumberEdit
                         : lengths > allowedFar + kFarMargin + margin ? lengths
                                                                      : EditDistance(optionUnits[k], answer);
    if (edits < closeEdits) {
      otherEdits = closeEdits;
      close = k;
      closeEdits = edits;
    } else {
      otherEdits = std::min(otherEdits, edits);
    }
  }
  if (!close || closeEdits > allowedFar) return std::nullopt;
  if (otherEdits < (closeEdits <= allowed ? allowed + margin : closeEdits + kFarMargin)) return std::nullopt;
  return close;
}

}  // namespace

std::optional<size_t> AnsweredOption(std::string_view entry, const std::vector<QuestionOption>& options) {
  const EntryParts parts = SplitEntry(entry);
  const std::optional<std::vector<ComparableUnit>> answer = AnswerUnits(parts);
  const std::vector<ComparableUnit> answering = answer ? *answer : ComparableUnits(entry);
  // Latin letters in an option read for an answer without any are what OCR
  // left of the marker ("C)j449和", "AAA、竟然").
  const bool latin = std::any_of(answering.begin(), answering.end(), IsLatin);
  std::vector<std::vector<ComparableUnit>> optionUnits;
  std::vector<size_t> occurring, equal;
  for (size_t k = 0; k < options.size(); ++k) {
    std::vector<ComparableUnit>& units = optionUnits.emplace_back(ComparableUnits(options[k].text));
    if (!latin) std::erase_if(units, IsLatin);
    if (units.empty()) continue;
    const bool equals = answer && units == *answer;
    if (units.size() == 1 ? !equals : !Contains(answering, units)) continue;
    occurring.push_back(k);
    if (equals) equal.push_back(k);
  }
  std::optional<size_t> chosen;
  if (occurring.size() == 1) chosen = occurring[0];
  if (occurring.size() > 1 && equal.size() == 1) chosen = equal[0];
  if (occurring.empty() && answer) chosen = MisreadOption(*answer, optionUnits);
  if (!chosen) return std::nullopt;
  const char letter = options[*chosen].letter;
  if (std::count_if(options.begin(), options.end(), [&](const QuestionOption& o) { return o.letter == letter; }) > 1) {
    return std::nullopt;
  }
  return chosen;
}

std::function<bool(std::string_view entry)> AnswersOneOf(std::vector<QuestionOption> options) {
  if (options.empty()) return {};
  return [options = std::move(options)](std::string_view entry) { return AnsweredOption(entry, options).has_value(); };
}

std::string OptionMarkLine(const BankSnapshot& bank, const SearchResult& shown,
                           const std::vector<QuestionOption>& options) {
  if (options.empty() || shown.entries.empty() || !shown.sure) return {};
  const std::vector<ComparableUnit> question = ComparableUnits(SplitEntry(bank.Entry(shown.entries[0])).question);
  std::optional<size_t> chosen;
  for (size_t k = 0; k < shown.entries.size(); ++k) {
    const std::string_view entry = bank.Entry(shown.entries[k]);
    if (k > 0 && ComparableUnits(SplitEntry(entry).question) != question) continue;
    const std::optional<size_t> answered = AnsweredOption(entry, options);
    if (!answered) continue;
    if (chosen && *chosen != *answered) return {};
    chosen = answered;
  }
  if (!chosen) return {};
  const QuestionOption& option = options[*chosen];
  return std::string(kChoose).append(option.marker).append(kFullWidthColon).append(option.text).append("\r\n");
}

std::optional<std::string> MarkedSearch(const BankSnapshot& bank, std::string_view query,
                                        const std::vector<QuestionOption>& options, SearchOptions search) {
  std::optional<MarkedResult> result = MarkedSearchResult(bank, query, options, std::move(search));
  if (!result) return std::nullopt;
  return std::move(result->text);
}

std::optional<MarkedResult> MarkedSearchResult(const BankSnapshot& bank, std::string_view query,
                                               const std::vector<QuestionOption>& options, SearchOptions search) {
  search.answersOption = AnswersOneOf(options);
  const std::optional<SearchResult> found = SearchWithNearMatches(bank, query, search);
  if (!found) return std::nullopt;
  const bool any = !found->entries.empty() || found->more > 0;
  const auto result = [any](std::string text) { return MarkedResult{.text = std::move(text), .found = any}; };
  const std::string mark = OptionMarkLine(bank, *found, options);
  if (mark.empty()) return result(found->text);
  const auto fitsAfterMark = [&](std::string_view text) { return !search.fits || search.fits(mark + std::string(text)); };
  if (mark.size() + found->text.size() <= search.limit && fitsAfterMark(found->text)) return result(mark + found->text);
  if (mark.size() >= search.limit) return result(found->text);
  const SearchResult refit = LaidOutAgain(*found, bank, search.limit - mark.size(),
                                          search.fits ? FitsBox(fitsAfterMark) : FitsBox());
  if (OptionMarkLine(bank, refit, options) != mark) return result(found->text);
  return result(mark + refit.text);
}

}  // namespace yz
