/*
 * Runs the exact search first and, only when it finds nothing, ranks near matches and lays them
 * out as a result of their own. RankNearMatches turns the index's ranking into the shown list, and
 * SearchWithNearMatches builds the SearchResult from it. Supersession is checked along the way,
 * and any nullopt from a step is passed up unchanged.
 */
#include "bank/near_match.h"

#include "toolkit/text.h"

namespace yz {

std::optional<std::vector<NearMatch>> RankNearMatches(const BankSnapshot& bank, std::string_view query,
                                                      const SearchOptions& options) {
  auto ranked = bank.NearIndex().Rank(bank, query, options);
  if (!ranked) return std::nullopt;
  // When the options can test an entry's answer against the options read, each ranked entry is
  // marked before the rule picks what is shown. The check for supersession runs before each entry,
  // so a newer query stops the loop early.
  if (options.answersOption) {
    for (NearMatch& m : *ranked) {
      if (options.Superseded()) return std::nullopt;
      m.answersOption = options.answersOption(bank.Entry(m.entry));
    }
  }
  return ShownNearMatches(std::move(*ranked));
}

std::optional<SearchResult> SearchWithNearMatches(const BankSnapshot& bank, std::string_view query,
                                                  const SearchOptions& options) {
  // A reading numbered as the screen numbers its questions is searched
  // without the number first: a question the bank holds word for word is
  // found exactly.
  if (const std::string unnumbered = WithoutQuestionNumber(query); !unnumbered.empty()) {
    std::optional<SearchResult> found = SearchBank(bank, unnumbered, options);
    // A superseded search or one with hits is returned as it is; only an empty result falls
    // through to the query with its number.
    if (!found || !found->entries.empty()) return found;
  }
  std::optional<SearchResult> exact = SearchBank(bank, query, options);
  if (!exact || !exact->entries.empty()) return exact;
  // The near search sees only the text before the first zero byte.
  query = query.substr(0, query.find('\0'));
  // A query that is too short returns the empty exact result, so no near match is shown.
  if (ComparableDoubleByteCount(query) < kNearMatchMinCharacters) return exact;
  const auto near = RankNearMatches(bank, query, options);
  if (!near) return std::nullopt;
  if (near->empty()) return exact;
  SearchResult result;
  result.sure = near->front().guessedReads == 0;
  // The heading is cut to the limit first, and the entries are laid out after it within that same
  // limit.
  result.text = CutOnCharacter(kNearMatchHeading, options.limit);
  std::vector<size_t> entries;
  for (const NearMatch& m : *near) entries.push_back(m.entry);
  LayOutEntries(result, entries, bank, options.limit, options.fits);
  result.found = std::move(entries);
  result.heading = kNearMatchHeading;
  return result;
}

}  // namespace yz
