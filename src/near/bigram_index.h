// The index behind near matches: for each character bigram of the bank's
// comparable forms, the entries holding it, and for each character the
// entries holding that. It finds the candidates of a query by BM25 (each
// bigram weighted by how rare it is, with a mild penalty on long entries)
// and gives the bank's own bigram statistics to the ranking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "bank/search.h"
#include "near/comparable_form.h"

namespace yz {

class BankSnapshot;

class BigramIndex {
 public:
  // Built on two threads where the processor has two cores and the bank is
  // not small, or in that many parts when given; the index is the same
  // whatever the parts.
  explicit BigramIndex(const BankSnapshot& bank, size_t parts = 0);

  size_t entries() const { return entries_; }

  // The count entries with the best BM25 scores for the query's bigrams,
  // best first (ties to the earlier entry); nothing when superseded. When
  // given, alikes holds for each query unit the characters an engine reads
  // as it now and then: a bigram with one of them in place of the unit
  // counts too, for less.
  std::optional<std::vector<std::uint32_t>> Candidates(
      const std::vector<ComparableUnit>& query, size_t count, const SearchOptions& options,
      const std::vector<std::vector<ComparableUnit>>& alikes = {}) const;

  // Entries holding the character; entries holding the bigram (with those
  // sharing its bucket).
  std::uint32_t CharacterHolding(ComparableUnit unit) const { return characterHolding_[unit]; }
  std::uint32_t BigramHolding(ComparableUnit first, ComparableUnit second) const;
  // The character's share of all characters held, never 0: a misreading can
  // make any character, even one no entry holds.
  double CharacterShare(ComparableUnit unit) const;

  size_t MemoryBytes() const;

 private:
  size_t Bucket(ComparableUnit first, ComparableUnit second) const;

  // The steps of building: each part's entries counted, the counts added
  // up, the buckets laid out, each part's postings written.
  struct Tally;
  struct Part;
  // Calls bucket for each bigram of the entry, and unit for each unit;
  // returns the entry's units.
  template <typename OnBucket, typename OnUnit>
  std::uint32_t ForEachBigram(const BankSnapshot& bank, size_t e, OnBucket&& bucket, OnUnit&& unit) const;
  void CountPart(const BankSnapshot& bank, Part& part);
  void AddUpCharacters(const std::vector<Part>& split);
  void LayOutBuckets(std::vector<Part>& split);
  void WritePart(const BankSnapshot& bank, Part& part);

  size_t entries_ = 0;
  unsigned bucketBits_ = 0;
  // Bucket b's postings are postings_[bucketStart_[b], bucketStart_[b + 1]):
  // the number of entries, then each entry as the difference from the one
  // before, ascending, as varints. Bigrams share a bucket when they hash
  // alike; the alignment after it tells them apart.
  std::vector<std::uint32_t> bucketStart_;
  std::vector<std::uint8_t> postings_;
  std::vector<std::uint16_t> entryUnits_;  // comparable units per entry, at most 65535
  double averageUnits_ = 0;
  std::vector<std::uint32_t> characterHolding_ = std::vector<std::uint32_t>(size_t{1} << 16);
  double characterTotal_ = 0;  // their sum
};

}  // namespace yz
