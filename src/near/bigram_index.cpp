#include "near/bigram_index.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>
#include <utility>

#include "bank/question_bank.h"
#include "base/side_by_side.h"
#include "base/varint.h"

namespace yz {
namespace {

constexpr std::uint32_t kNone = UINT32_MAX;

// BM25's saturation and length weight. A query is a part of its entry (the
// question without the answer, one of its lines), so a long entry is
// penalised only a little for what else it holds.
constexpr double kK1 = 1.2;
constexpr double kB = 0.3;
// What a bigram that holds a look-alike in place of a query character
// counts for, against the query's own.
constexpr float kAlikeShare = 0.5f;

// The most threads that build an index: more would ask more memory of a
// 32-bit process (a tally a bucket each) for little more speed.
constexpr size_t kMostIndexParts = 2;

// BM25's inverse document frequency, never negative.
double InverseFrequency(size_t entries, size_t holding) {
  return std::log(1.0 + (static_cast<double>(entries) - static_cast<double>(holding) + 0.5) /
                            (static_cast<double>(holding) + 0.5));
}

}  // namespace

size_t BigramIndex::Bucket(ComparableUnit first, ComparableUnit second) const {
  const std::uint32_t key = static_cast<std::uint32_t>(first) << 16 | second;
  return (key * 0x9E3779B1u) >> (32 - bucketBits_);  // Fibonacci hashing: the top bits mix every key bit
}

// The index is built in two passes over the entries: the first counts each
// bucket's entries and the bytes of their gaps, the second writes the
// postings in place. A bucket counts an entry once, by remembering the last
// entry it counted; entries come in order, so each bucket's postings do too.
// What the passes keep for a bucket lies side by side: each bigram touches
// one place in memory.
//
// The entries go in parts of consecutive entries, each counted and written
// on a thread of its own with tallies of its own: the bank's load ends that
// much sooner on a machine with cores to spare. A part's postings follow
// those of the parts before it in each bucket; the first one is the
// difference from the last of those.
struct BigramIndex::Tally {
  std::uint32_t last = kNone;   // the last entry counted
  std::uint32_t count = 0;      // entries holding the bucket
  std::uint32_t bytes = 0;      // their gaps' bytes but the first's; in the second pass, where the next one goes
  std::uint32_t first = kNone;  // the first entry counted
};

struct BigramIndex::Part {
  size_t from = 0, to = 0;  // its entries
  std::vector<Tally> tallies;
  std::vector<std::uint32_t> characterHolding;
  double units = 0;
};

BigramIndex::BigramIndex(const BankSnapshot& bank, size_t parts) {
  const size_t n = bank.size();
  entries_ = n;
  // About two buckets per entry: few bigrams share one, and the bucket
  // starts cost a few bytes an entry.
  bucketBits_ = 10;
  while ((size_t{1} << bucketBits_) < 2 * n && bucketBits_ < 30) ++bucketBits_;
  entryUnits_.resize(n);
  // Parts of at least 16,384 entries: a thread costs more than a smaller one.
  if (parts == 0) parts = SideBySideParts(n, 16384, kMostIndexParts);
  parts = std::clamp<size_t>(parts, 1, std::max<size_t>(n, 1));
  std::vector<Part> split(parts);
  for (size_t p = 0; p < parts; ++p) {
    split[p].from = n * p / parts;
    split[p].to = n * (p + 1) / parts;
  }
  SideBySide(parts, [&](size_t p) { CountPart(bank, split[p]); });
  AddUpCharacters(split);
  LayOutBuckets(split);
  SideBySide(parts, [&](size_t p) { WritePart(bank, split[p]); });
}

template <typename OnBucket, typename OnUnit>
std::uint32_t BigramIndex::ForEachBigram(const BankSnapshot& bank, size_t e, OnBucket&& bucket, OnUnit&& unit) const {
  bool first = true;
  ComparableUnit before = 0;
  std::uint32_t units = 0;
  ForEachComparableUnit(bank.HalfWidthEntry(e), [&](ComparableUnit u) {
    ++units;
    unit(u);
    if (!first) bucket(static_cast<std::uint32_t>(Bucket(before, u)));
    first = false;
    before = u;
  });
  return units;
}

void BigramIndex::CountPart(const BankSnapshot& bank, Part& part) {
  part.tallies.resize(size_t{1} << bucketBits_);
  part.characterHolding.resize(characterHolding_.size());
  std::vector<std::uint32_t> lastCharacter(characterHolding_.size(), kNone);
  for (size_t e = part.from; e < part.to; ++e) {
    const auto entry = static_cast<std::uint32_t>(e);
    const std::uint32_t units = ForEachBigram(
        bank, e,
        [&](std::uint32_t b) {
          Tally& t = part.tallies[b];
          if (t.last == entry) return;
          if (t.last == kNone) {
            t.first = entry;
          } else {
            t.bytes += static_cast<std::uint32_t>(VarintSize(entry - t.last));
          }
          t.last = entry;
          ++t.count;
        },
        [&](ComparableUnit u) {
          if (lastCharacter[u] == entry) return;
          lastCharacter[u] = entry;
          ++part.characterHolding[u];
        });
    entryUnits_[e] = static_cast<std::uint16_t>(std::min<std::uint32_t>(units, UINT16_MAX));
    part.units += units;
  }
}

void BigramIndex::AddUpCharacters(const std::vector<Part>& split) {
  double totalUnits = 0;
  for (const Part& part : split) {
    totalUnits += part.units;
    for (size_t u = 0; u < characterHolding_.size(); ++u) characterHolding_[u] += part.characterHolding[u];
  }
  averageUnits_ = entries_ ? std::max(1.0, totalUnits / static_cast<double>(entries_)) : 1.0;
  characterTotal_ = std::accumulate(characterHolding_.begin(), characterHolding_.end(), 0.0);
}

// A bucket's postings are its count, then each entry less the one before.
// Each part's tally turns into where its first posting goes and the entry
// before it.
void BigramIndex::LayOutBuckets(std::vector<Part>& split) {
  const size_t buckets = size_t{1} << bucketBits_;
  bucketStart_.resize(buckets + 1);
  size_t size = 0;
  for (size_t b = 0; b < buckets; ++b) {
    bucketStart_[b] = static_cast<std::uint32_t>(size);
    std::uint32_t entries = 0;
    for (const Part& part : split) entries += part.tallies[b].count;
    if (entries == 0) continue;
    size += VarintSize(entries);
    std::uint32_t before = kNone;
    for (Part& part : split) {
      Tally& t = part.tallies[b];
      const Tally counted = t;
      t.bytes = static_cast<std::uint32_t>(size);
      t.last = before;
      if (counted.count == 0) continue;
      size += VarintSize(before == kNone ? counted.first : counted.first - before) + counted.bytes;
      before = counted.last;
    }
  }
  bucketStart_[buckets] = static_cast<std::uint32_t>(size);
  postings_.resize(size);
  for (size_t b = 0; b < buckets; ++b) {
    if (bucketStart_[b] == bucketStart_[b + 1]) continue;
    std::uint32_t entries = 0;
    for (const Part& part : split) entries += part.tallies[b].count;
    std::uint8_t* at = postings_.data() + bucketStart_[b];
    WriteVarint(at, entries);
  }
}

void BigramIndex::WritePart(const BankSnapshot& bank, Part& part) {
  for (size_t e = part.from; e < part.to; ++e) {
    const auto entry = static_cast<std::uint32_t>(e);
    ForEachBigram(
        bank, e,
        [&](std::uint32_t b) {
          Tally& t = part.tallies[b];
          if (t.last == entry) return;
          std::uint8_t* at = postings_.data() + t.bytes;
          WriteVarint(at, t.last == kNone ? entry : entry - t.last);
          t.bytes = static_cast<std::uint32_t>(at - postings_.data());
          t.last = entry;
        },
        [](ComparableUnit) {});
  }
}

std::optional<std::vector<std::uint32_t>> BigramIndex::Candidates(
    const std::vector<ComparableUnit>& query, size_t count, const SearchOptions& options,
    const std::vector<std::vector<ComparableUnit>>& alikes) const {
  // Each bucket with the share of its weight it counts for: whole for the
  // query's own bigrams, kAlikeShare for one read from a look-alike.
  struct Counted {
    size_t bucket;
    float share;
  };
  std::vector<Counted> counted;
  for (size_t i = 0; i + 1 < query.size(); ++i) {
    counted.push_back({Bucket(query[i], query[i + 1]), 1.0f});
    if (alikes.size() != query.size()) continue;
    for (ComparableUnit shown : alikes[i]) counted.push_back({Bucket(shown, query[i + 1]), kAlikeShare});
    for (ComparableUnit shown : alikes[i + 1]) counted.push_back({Bucket(query[i], shown), kAlikeShare});
  }
  std::sort(counted.begin(), counted.end(), [](const Counted& a, const Counted& b) {
    return a.bucket != b.bucket ? a.bucket < b.bucket : a.share > b.share;
  });
  counted.erase(std::unique(counted.begin(), counted.end(),
                            [](const Counted& a, const Counted& b) { return a.bucket == b.bucket; }),
                counted.end());

  // Each entry holds a bigram at most once, so its BM25 score is the sum of
  // the weights of the query's bigrams it holds, times its length factor.
  std::vector<float> weight(entries_);
  for (size_t k = 0; k < counted.size(); ++k) {
    if ((k & 7) == 0 && options.Superseded()) return std::nullopt;
    const std::uint8_t* in = postings_.data() + bucketStart_[counted[k].bucket];
    const std::uint8_t* end = postings_.data() + bucketStart_[counted[k].bucket + 1];
    if (in == end) continue;
    const auto idf = counted[k].share * static_cast<float>(InverseFrequency(entries_, ReadVarint(in)));
    for (std::uint32_t entry = 0; in < end;) {
      entry += ReadVarint(in);
      weight[entry] += idf;
    }
  }

  // The best count, ties to the earlier entry.
  using Scored = std::pair<float, std::uint32_t>;
  auto better = [](const Scored& a, const Scored& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); };
  std::priority_queue<Scored, std::vector<Scored>, decltype(better)> best(better);  // the worst kept on top
  for (size_t e = 0; e < entries_; ++e) {
    if (weight[e] <= 0) continue;
    const double length = 1.0 - kB + kB * entryUnits_[e] / averageUnits_;
    const Scored scored{static_cast<float>(weight[e] * (kK1 + 1) / (1.0 + kK1 * length)), static_cast<std::uint32_t>(e)};
    if (best.size() < count) {
      best.push(scored);
    } else if (better(scored, best.top())) {
      best.pop();
      best.push(scored);
    }
  }
  std::vector<std::uint32_t> candidates(best.size());
  for (size_t k = candidates.size(); k-- > 0; best.pop()) candidates[k] = best.top().second;
  return candidates;
}

double BigramIndex::CharacterShare(ComparableUnit unit) const {
  return (characterHolding_[unit] + 0.5) / (characterTotal_ + 0.5 * static_cast<double>(characterHolding_.size()));
}

std::uint32_t BigramIndex::BigramHolding(ComparableUnit first, ComparableUnit second) const {
  const size_t b = Bucket(first, second);
  const std::uint8_t* in = postings_.data() + bucketStart_[b];
  return in == postings_.data() + bucketStart_[b + 1] ? 0 : ReadVarint(in);
}

size_t BigramIndex::MemoryBytes() const {
  return bucketStart_.capacity() * sizeof(std::uint32_t) + postings_.capacity() +
         entryUnits_.capacity() * sizeof(std::uint16_t) + characterHolding_.capacity() * sizeof(std::uint32_t);
}

}  // namespace yz
