#include "bank/search.h"

#include <algorithm>

#include "bank/byte_search.h"
#include "bank/entry_answer.h"
#include "base/gbk.h"
#include "base/text.h"

namespace yz {

// Walks the arenas of a snapshot. Kept as a friend class so that the
// snapshot's layout stays private to the bank.
class BankSearch {
 public:
  BankSearch(const BankSnapshot& bank, std::string_view halfQuery, const SearchOptions& options)
      : bank_(bank), pattern_(halfQuery, /*ignoreAsciiCase=*/true), options_(options) {}

  std::optional<SearchResult> Run();

 private:
  // The arenas a search scans: the entries' half-width forms and their keys.
  enum Arena { kHalfForms, kKeys };
  // Entries with a match in an arena, ascending; nothing when superseded.
  std::optional<std::vector<size_t>> Hits(Arena which) const;

  const BankSnapshot& bank_;
  BytePattern pattern_;
  SearchOptions options_;
};

std::optional<std::vector<size_t>> BankSearch::Hits(Arena which) const {
  std::vector<size_t> hits;
  const std::string& arena = which == kKeys ? bank_.keys_ : bank_.search_;
  const std::vector<std::uint32_t>& starts = which == kKeys ? bank_.keyStart_ : bank_.searchStart_;
  // The piece holding the last match and a character boundary in it at or
  // before that match: matches come in order, so finding whether one starts
  // on a character steps on from the last, never again from the piece's
  // start (a long entry with many false matches stays linear).
  size_t piece = 0, boundary = 0, steps = 0;
  for (size_t from = 0, tried = 0;; ++tried) {
    if ((tried & 255) == 255 && options_.Superseded()) return std::nullopt;
    const size_t at = pattern_.FindIn(arena, from);
    if (at == std::string_view::npos) break;
    // The zero bytes between pieces are never part of a query, so no match
    // spans two.
    if (starts[piece + 1] <= at) {
      piece = std::upper_bound(starts.begin() + static_cast<long>(piece), starts.end(), at) - starts.begin() - 1;
      boundary = starts[piece];
    }
    for (; boundary < at; ++steps) boundary += IsLeadByte(arena[boundary]) ? 2 : 1;
    if (boundary != at) {
      from = at + 1;
      continue;
    }
    hits.push_back(piece);
    from = starts[piece + 1];  // one hit per entry is enough
  }
  if (options_.characterSteps) *options_.characterSteps += steps;
  return hits;
}

std::optional<SearchResult> BankSearch::Run() {
  if (pattern_.pattern().empty()) return SearchResult{};
  std::vector<size_t> entries;
  for (Arena arena : {kHalfForms, kKeys}) {
    // Keys hold single bytes only: a query with a double-byte character
    // never matches one.
    const std::string_view query = pattern_.pattern();
    if (arena == kKeys && std::any_of(query.begin(), query.end(), IsLeadByte)) continue;
    std::optional<std::vector<size_t>> hits = Hits(arena);
    if (!hits || options_.Superseded()) return std::nullopt;
    entries.insert(entries.end(), hits->begin(), hits->end());
  }
  std::sort(entries.begin(), entries.end());
  entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
  SearchResult result;
  LayOutEntries(result, entries, bank_, options_.limit, options_.fits);
  result.found = std::move(entries);
  return result;
}

std::string MoreEntriesLine(size_t more) {
  return std::string("\xBB\xB9\xD3\xD0")  // 还有
      .append(std::to_string(more))
      .append("\xCC\xF5\xA3\xAC\xC7\xEB\xB6\xE0\xCA\xE4\xC8\xEB\xBC\xB8\xB8\xF6\xD7\xD6");  // 条，请多输入几个字
}

void LayOutEntries(SearchResult& result, const std::vector<size_t>& entries, const BankSnapshot& bank,
                   size_t limit, const FitsBox& fits) {
  std::vector<size_t> listed;
  for (size_t entry : entries) {
    if (!bank.Entry(entry).empty()) listed.push_back(entry);
  }
  const size_t room = limit > result.text.size() ? limit - result.text.size() : 0;
  // The line that counts the rest after the entries: led by a line break
  // unless what comes before ends with one.
  const auto withLine = [&result](std::string text, std::string_view line) {
    if (line.empty()) return text;
    const std::string_view sofar = text.empty() ? std::string_view(result.text) : std::string_view(text);
    if (!sofar.empty() && !sofar.ends_with("\r\n")) text.append("\r\n");
    return text.append(line);
  };
  const auto fitsBox = [&](std::string_view text) { return !fits || fits(std::string(result.text).append(text)); };
  // How many whole entries fit in so many bytes, and in the box with the line.
  const auto fitting = [&](size_t bytes, std::string_view line) {
    size_t n = 0;
    std::string text;
    for (size_t used = 0; n < listed.size() && used + bank.Entry(listed[n]).size() <= bytes; ++n) {
      text.append(bank.Entry(listed[n]));
      if (fits && !fitsBox(withLine(text, line))) break;
      used += bank.Entry(listed[n]).size();
    }
    return n;
  };
  size_t shown = fitting(room, {});
  std::string line;  // the line that counts the rest
  if (shown < listed.size()) {
    // Room for the line first; it grows a digit as fewer entries fit.
    for (size_t more = listed.size() - shown;;) {
      line = MoreEntriesLine(more);
      shown = fitting(room > line.size() + 2 ? room - line.size() - 2 : 0, line);
      if (listed.size() - shown == more) break;
      more = listed.size() - shown;
    }
  }
  std::string text;
  for (size_t k = 0; k < shown; ++k) text.append(bank.Entry(listed[k]));
  result.entries.assign(listed.begin(), listed.begin() + static_cast<long>(shown));
  if (shown == 0 && !listed.empty()) {
    // The first entry alone is too long: shown cut, before the line when
    // others follow.
    const std::string other = listed.size() > 1 ? MoreEntriesLine(listed.size() - 1) : std::string();
    const size_t otherBytes = other.empty() ? 0 : other.size() + 2;
    text = CutOnCharacter(bank.Entry(listed[0]), room > otherBytes ? room - otherBytes : 0);
    if (fits && !fitsBox(withLine(text, other))) {
      // The longest cut that the box shows.
      size_t shows = 0, showsNot = text.size();
      while (showsNot - shows > 1) {
        const size_t middle = shows + (showsNot - shows) / 2;
        (fitsBox(withLine(std::string(CutOnCharacter(text, middle)), other)) ? shows : showsNot) = middle;
      }
      text = CutOnCharacter(text, shows);
    }
    result.entries.push_back(listed[0]);
    shown = 1;
    result.truncated = true;
  }
  result.more = listed.size() - shown;
  result.truncated = result.truncated || result.more > 0;
  if (result.more > 0) text = withLine(std::move(text), MoreEntriesLine(result.more));
  result.text.append(CutOnCharacter(text, room));
}

std::string_view FirstShownAnswer(std::string_view shown) {
  const size_t at = FindOnCharacter(shown, kAnswer);
  if (at == std::string_view::npos) return {};
  std::string_view answer = PastAnswerColon(shown.substr(at + kAnswer.size()));
  answer = answer.substr(0, answer.find_first_of("\r\n"));
  return Trim(answer, " \t", true);
}

SearchResult LaidOutAgain(const SearchResult& result, const BankSnapshot& bank, size_t limit,
                          const FitsBox& fits) {
  SearchResult again{.text = std::string(CutOnCharacter(result.heading, limit)),
                     .sure = result.sure,
                     .found = result.found,
                     .heading = result.heading};
  LayOutEntries(again, again.found, bank, limit, fits);
  return again;
}

std::string WithoutQuestionNumber(std::string_view query) {
  std::string text = HalfWidth(query.substr(0, query.find('\0')));
  std::string_view rest = Trim(text, " \t\r\n", /*ideographicSpace=*/true);
  const auto digits = [&] {
    size_t n = 0;
    while (n < rest.size() && rest[n] >= '0' && rest[n] <= '9') ++n;
    return n;
  };
  // At most three digits: a longer number is a year or a quantity.
  constexpr size_t kMostDigits = 3;
  if (rest.starts_with(kOrdinal)) {
    rest.remove_prefix(kOrdinal.size());
    const size_t n = digits();
    if (n == 0 || n > kMostDigits || !rest.substr(n).starts_with(kQuestionCounter)) return {};
    rest.remove_prefix(n + kQuestionCounter.size());
    if (!rest.empty() && (rest[0] == ':' || rest[0] == '.' || rest[0] == ',')) rest.remove_prefix(1);
  } else if (rest.starts_with('(')) {
    rest.remove_prefix(1);
    const size_t n = digits();
    if (n == 0 || n > kMostDigits || n >= rest.size() || rest[n] != ')') return {};
    rest.remove_prefix(n + 1);
  } else {
    const size_t n = digits();
    if (n == 0 || n > kMostDigits || n >= rest.size()) return {};
    const std::string_view after = rest.substr(n);
    if (after.starts_with(kIdeographicComma)) {
      rest.remove_prefix(n + kIdeographicComma.size());
    } else if (after[0] == '.' || after[0] == ')' || after[0] == ':' || after[0] == ',') {
      rest.remove_prefix(n + 1);
      // 3.14 is a number, not the third question.
      if (!rest.empty() && rest[0] >= '0' && rest[0] <= '9') return {};
    } else if (after[0] == ' ') {
      rest.remove_prefix(n);
      rest = Trim(rest, " ", /*ideographicSpace=*/true);
      // Only before a character: "12 34" is a number, "3 km" an amount.
      if (rest.empty() || !IsLeadByte(rest[0])) return {};
    } else {
      return {};
    }
  }
  rest = Trim(rest, " \t", /*ideographicSpace=*/true);
  return std::string(rest);
}

std::optional<SearchResult> SearchBank(const BankSnapshot& bank, std::string_view query,
                                       const SearchOptions& options) {
  // A text ends at its first zero byte; the arenas use zero bytes to keep
  // matches inside one entry, so none may reach the search.
  return BankSearch(bank, HalfWidth(query.substr(0, query.find('\0'))), options).Run();
}

}  // namespace yz
