#include "near/near_match.h"

#include <memory>
#include <mutex>
#include <vector>

#include "base/text.h"

namespace yz {
namespace {

// One snapshot's index, and whether it is built.
struct BuiltIndex {
  std::weak_ptr<const BankSnapshot> bank;
  std::once_flag built;
  std::unique_ptr<const NearMatchIndex> index;
};

// The slot of the snapshot's index, made by its first call. Slots of
// snapshots that are gone are let go on the way.
std::shared_ptr<BuiltIndex> SlotOf(const BankSnapshot& bank) {
  static std::mutex mutex;
  static std::vector<std::shared_ptr<BuiltIndex>> slots;
  // Every snapshot is made shared (its factories), so it has an owner to
  // compare: a snapshot whose address a freed one had is another owner.
  const std::weak_ptr<const BankSnapshot> owner = bank.weak_from_this();
  std::lock_guard lock(mutex);
  std::erase_if(slots, [](const auto& slot) { return slot->bank.expired(); });
  for (const auto& slot : slots) {
    if (!slot->bank.owner_before(owner) && !owner.owner_before(slot->bank)) return slot;
  }
  auto slot = std::make_shared<BuiltIndex>();
  slot->bank = owner;
  return slots.emplace_back(std::move(slot));
}

}  // namespace

const NearMatchIndex& NearIndexOf(const BankSnapshot& bank) {
  const std::shared_ptr<BuiltIndex> slot = SlotOf(bank);
  std::call_once(slot->built, [&] { slot->index = NearMatchIndex::Build(bank); });
  return *slot->index;
}

std::optional<std::vector<NearMatch>> RankNearMatches(const BankSnapshot& bank, std::string_view query,
                                                      const SearchOptions& options) {
  auto ranked = NearIndexOf(bank).Rank(bank, query, options);
  if (!ranked) return std::nullopt;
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
    if (!found || !found->entries.empty()) return found;
  }
  std::optional<SearchResult> exact = SearchBank(bank, query, options);
  if (!exact || !exact->entries.empty()) return exact;
  query = query.substr(0, query.find('\0'));
  if (ComparableDoubleByteCount(query) < kNearMatchMinCharacters) return exact;
  const auto near = RankNearMatches(bank, query, options);
  if (!near) return std::nullopt;
  if (near->empty()) return exact;
  SearchResult result;
  result.sure = near->front().guessedReads == 0;
  result.text = CutOnCharacter(kNearMatchHeading, options.limit);
  std::vector<size_t> entries;
  for (const NearMatch& m : *near) entries.push_back(m.entry);
  LayOutEntries(result, entries, bank, options.limit, options.fits);
  result.found = std::move(entries);
  result.heading = kNearMatchHeading;
  return result;
}

}  // namespace yz
