// Near matches over any bank text and any query: no crash, and the result
// keeps its promises. Input: the query's length in the first byte, the query,
// then the plain bank text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.h"
#include "fuzz_check.h"
#include "near/near_match.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const yz::fuzz::SplitInput split(data, size, 64);
  const std::string_view query = split.head, rest = split.rest;
  const std::string plain = yz::TextFromBytes(rest);

  // The comparable form is that of the half-width form.
  Check(yz::ComparableUnits(query) == yz::ComparableUnits(yz::HalfWidth(query)));

  const auto bank = yz::BankSnapshot::FromPlainText(plain);
  const auto ranked = NearIndexOf(*bank).Rank(*bank, query);
  Check(ranked.has_value());
  for (size_t i = 0; i < ranked->size(); ++i) {
    const yz::NearMatch& m = (*ranked)[i];
    Check(m.entry < bank->size());
    Check(m.similarity >= 0 && m.similarity <= 1);
    Check(i == 0 || (*ranked)[i - 1].similarity >= m.similarity);
  }

  // On a bank no search has converted yet, the exact search decides; with
  // options read beside the query (here: whether an entry's length is even)
  // as without.
  const auto exact = yz::SearchBank(*yz::BankSnapshot::FromPlainText(plain), query);
  yz::SearchOptions options;
  if (!query.empty() && query[0] & 1) options.answersOption = [](std::string_view entry) { return entry.size() % 2 == 0; };
  const auto searched = yz::BankSnapshot::FromPlainText(plain);
  const auto result = yz::SearchWithNearMatches(*searched, query, options);
  Check(exact.has_value() && result.has_value());
  Check(result->text.size() <= yz::kResultLimit);
  // A question number in front is searched without first: what that finds
  // shows as found.
  const std::string unnumbered = yz::WithoutQuestionNumber(query);
  Check(unnumbered.empty() || yz::HalfWidth(query.substr(0, query.find('\0'))).find(unnumbered) != std::string::npos);
  const auto exactUnnumbered =
      unnumbered.empty() ? std::nullopt : yz::SearchBank(*yz::BankSnapshot::FromPlainText(plain), unnumbered);
  if (exactUnnumbered && !exactUnnumbered->entries.empty()) {
    Check(result->text == exactUnnumbered->text);
  } else if (!exact->entries.empty() || result->text.empty()) {
    Check(result->text == exact->text);
  } else {
    // Near matches: the heading, then the entries shown one after another,
    // and the line that counts those without room when some had none.
    Check(yz::ComparableDoubleByteCount(query) >= yz::kNearMatchMinCharacters);
    Check(!result->entries.empty());
    std::string shown(yz::kNearMatchHeading);
    for (size_t entry : result->entries) {
      Check(entry < searched->size());
      shown.append(searched->Entry(entry));  // as that search left it
    }
    std::string_view text = result->text;
    if (result->more > 0) {
      const std::string more = yz::MoreEntriesLine(result->more);
      Check(text.ends_with(more));
      text.remove_suffix(more.size());
      while (text.ends_with("\r\n")) text.remove_suffix(2);
    }
    Check(shown.starts_with(text));
  }
  return 0;
}
