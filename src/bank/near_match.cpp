#include "bank/near_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <queue>
#include <utility>

#include "toolkit/text.h"

namespace yz {
namespace {

// How many of the best BM25 candidates are aligned with the query. The right
// entry is almost always among the first few; the rest is room for queries
// made mostly of words that many entries share.
constexpr size_t kCandidates = 64;
// BM25's saturation and length weight. A query is a part of its entry (the
// question without the answer, one of its lines), so a long entry is
// penalised only a little for what else it holds.
constexpr double kK1 = 1.2;
constexpr double kB = 0.3;
// Queries and entries are aligned on at most this many units, which bounds
// the cost of an alignment on any bank.
constexpr size_t kMaxQueryUnits = 128;
constexpr size_t kMaxEntryUnits = 1024;
// The OCR's errors, as the alignment expects them: how often a character is
// misread (as a character drawn as text draws it), how often one appears that
// the screen did not show, how often one shown is lost.
constexpr double kMisread = 0.05;
constexpr double kExtra = 0.02;
constexpr double kLost = 0.02;
// No error costs more than this share of the query's average character.
constexpr float kMostErrorCost = 0.5f;
// OCR reads a question from its first line, so an entry whose match starts
// further in is less likely: this much per unit passed over, up to about
// what a misreading costs. A question number that starts the entry (第12题)
// is passed over freely, as the screen need not show it.
constexpr float kSkippedStartCost = 1.0f;
constexpr float kMostSkippedStartCost = 4.0f;
// How much the language model's bigram estimate leans on the character's
// own frequency when the bank holds the character before it rarely.
constexpr double kSmoothing = 1.0;

bool IsAsciiLetterOrDigit(unsigned c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }
ComparableUnit AsciiUnit(unsigned c) { return static_cast<ComparableUnit>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); }

// GBK's punctuation and symbols: row A1 (、。“”《》…, the ideographic
// space), the box drawing of row A9, the symbols that GBK added before the
// pinyin letters of row A8, and the vertical punctuation forms of row A6.
bool IsPunctuationOrSymbol(unsigned lead, unsigned trail) {
  return lead == 0xA1 || lead == 0xA9 || (lead == 0xA8 && trail < 0xA1) || (lead == 0xA6 && trail >= 0xE0);
}

// Calls unit(ComparableUnit) for each unit of the comparable form. The
// full-width forms of row A3 become what HalfWidth makes of them; a lead byte
// at the very end is no character.
template <typename F>
void ForEachComparableUnit(std::string_view text, F&& unit) {
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    if (lead < 0x80) {
      if (IsAsciiLetterOrDigit(lead)) unit(AsciiUnit(lead));
      ++k;
      continue;
    }
    if (k + 1 == text.size()) break;
    const auto trail = static_cast<unsigned char>(text[k + 1]);
    k += 2;
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      if (IsAsciiLetterOrDigit(trail - 0x80u)) unit(AsciiUnit(trail - 0x80u));
    } else if (!IsPunctuationOrSymbol(lead, trail)) {
      unit(static_cast<ComparableUnit>(lead << 8 | trail));
    }
  }
}

size_t VarintSize(std::uint32_t value) {
  size_t n = 1;
  for (; value >= 0x80; value >>= 7) ++n;
  return n;
}

void WriteVarint(std::uint8_t*& out, std::uint32_t value) {
  while (value >= 0x80) {
    *out++ = static_cast<std::uint8_t>(value | 0x80);
    value >>= 7;
  }
  *out++ = static_cast<std::uint8_t>(value);
}

std::uint32_t ReadVarint(const std::uint8_t*& in) {
  std::uint32_t value = 0;
  for (unsigned shift = 0;; shift += 7) {
    const std::uint8_t byte = *in++;
    value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    if (!(byte & 0x80)) return value;
  }
}

// BM25's inverse document frequency, never negative.
double InverseFrequency(size_t entries, size_t holding) {
  return std::log(1.0 + (static_cast<double>(entries) - static_cast<double>(holding) + 0.5) /
                            (static_cast<double>(holding) + 0.5));
}

// The units of a question number at the start of an entry (第12题, 12),
// which the screen need not show.
size_t QuestionNumberUnits(const std::vector<ComparableUnit>& entry) {
  constexpr ComparableUnit kOrdinal = 0xB5DA, kQuestion = 0xCCE2;  // 第, 题
  size_t k = entry.empty() || entry[0] != kOrdinal ? 0 : 1;
  const size_t digits = k;
  while (k < entry.size() && entry[k] >= '0' && entry[k] <= '9') ++k;
  if (k == digits) return 0;
  return k < entry.size() && entry[k] == kQuestion ? k + 1 : k;
}

bool Superseded(const SearchOptions& options) {
  return options.generations && !options.generations->IsNewest(options.generation);
}

}  // namespace

std::vector<ComparableUnit> ComparableUnits(std::string_view text) {
  std::vector<ComparableUnit> units;
  ForEachComparableUnit(text, [&](ComparableUnit u) { units.push_back(u); });
  return units;
}

size_t ComparableDoubleByteCount(std::string_view text) {
  size_t n = 0;
  ForEachComparableUnit(text, [&](ComparableUnit u) { n += u >= 0x8000; });
  return n;
}

size_t NearMatchIndex::Bucket(ComparableUnit first, ComparableUnit second) const {
  const std::uint32_t key = static_cast<std::uint32_t>(first) << 16 | second;
  return (key * 0x9E3779B1u) >> (32 - bucketBits_);  // Fibonacci hashing: the top bits mix every key bit
}

std::unique_ptr<const NearMatchIndex> NearMatchIndex::Build(const BankSnapshot& bank) {
  std::unique_ptr<NearMatchIndex> index(new NearMatchIndex);
  const size_t n = bank.size();
  index->entries_ = n;
  // About two buckets per entry: few bigrams share one, and the bucket
  // starts cost a few bytes an entry.
  index->bucketBits_ = 10;
  while ((size_t{1} << index->bucketBits_) < 2 * n && index->bucketBits_ < 30) ++index->bucketBits_;
  const size_t buckets = size_t{1} << index->bucketBits_;

  // Counting sort of every entry's distinct buckets: count them, place the
  // entries of each bucket in order, then compress bucket after bucket.
  std::vector<std::uint32_t> placed(buckets + 1);
  std::vector<std::uint32_t> characterHolding(size_t{1} << 16);
  std::vector<std::uint32_t> entryBuckets;  // each entry's distinct buckets, entry after entry
  std::vector<std::uint32_t> entryBucketsEnd(n);
  index->entryUnits_.resize(n);
  std::vector<ComparableUnit> units;
  double totalUnits = 0;
  for (size_t e = 0; e < n; ++e) {
    units.clear();
    ForEachComparableUnit(bank.Entry(e), [&](ComparableUnit u) { units.push_back(u); });
    index->entryUnits_[e] = static_cast<std::uint16_t>(std::min<size_t>(units.size(), UINT16_MAX));
    totalUnits += static_cast<double>(units.size());
    const size_t from = entryBuckets.size();
    for (size_t i = 0; i + 1 < units.size(); ++i) {
      entryBuckets.push_back(static_cast<std::uint32_t>(index->Bucket(units[i], units[i + 1])));
    }
    std::sort(entryBuckets.begin() + static_cast<long>(from), entryBuckets.end());
    entryBuckets.erase(std::unique(entryBuckets.begin() + static_cast<long>(from), entryBuckets.end()), entryBuckets.end());
    entryBucketsEnd[e] = static_cast<std::uint32_t>(entryBuckets.size());
    for (size_t k = from; k < entryBuckets.size(); ++k) ++placed[entryBuckets[k] + 1];
    std::sort(units.begin(), units.end());
    units.erase(std::unique(units.begin(), units.end()), units.end());
    for (ComparableUnit u : units) ++characterHolding[u];
  }
  index->averageUnits_ = n ? std::max(1.0, totalUnits / static_cast<double>(n)) : 1.0;
  std::partial_sum(placed.begin(), placed.end(), placed.begin());
  std::vector<std::uint32_t> holders(entryBuckets.size());
  for (size_t e = 0, k = 0; e < n; ++e) {
    for (; k < entryBucketsEnd[e]; ++k) holders[placed[entryBuckets[k]]++] = static_cast<std::uint32_t>(e);
  }
  entryBuckets = {};
  // placed[b] now ends bucket b, and so starts bucket b + 1. A bucket's
  // postings are its count, then each entry less the one before: sized
  // first, then written.
  auto gap = [&](size_t k, size_t from) { return holders[k] - (k == from ? 0 : holders[k - 1]); };
  index->bucketStart_.resize(buckets + 1);
  size_t bytes = 0;
  for (size_t b = 0, from = 0; b < buckets; from = placed[b++]) {
    index->bucketStart_[b] = static_cast<std::uint32_t>(bytes);
    if (placed[b] == from) continue;
    bytes += VarintSize(placed[b] - static_cast<std::uint32_t>(from));
    for (size_t k = from; k < placed[b]; ++k) bytes += VarintSize(gap(k, from));
  }
  index->bucketStart_[buckets] = static_cast<std::uint32_t>(bytes);
  index->postings_.resize(bytes);
  std::uint8_t* out = index->postings_.data();
  for (size_t b = 0, from = 0; b < buckets; from = placed[b++]) {
    if (placed[b] == from) continue;
    WriteVarint(out, placed[b] - static_cast<std::uint32_t>(from));
    for (size_t k = from; k < placed[b]; ++k) WriteVarint(out, gap(k, from));
  }

  index->characterTotal_ = std::accumulate(characterHolding.begin(), characterHolding.end(), 0.0);
  index->characterHolding_ = std::move(characterHolding);
  return index;
}

std::vector<std::uint32_t> NearMatchIndex::Candidates(const std::vector<ComparableUnit>& query,
                                                      const SearchOptions& options, bool& superseded) const {
  std::vector<size_t> buckets;
  for (size_t i = 0; i + 1 < query.size(); ++i) buckets.push_back(Bucket(query[i], query[i + 1]));
  std::sort(buckets.begin(), buckets.end());
  buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());

  // Each entry holds a bigram at most once, so its BM25 score is the sum of
  // the weights of the query's bigrams it holds, times its length factor.
  std::vector<float> weight(entries_);
  for (size_t k = 0; k < buckets.size(); ++k) {
    if ((k & 7) == 0 && Superseded(options)) {
      superseded = true;
      return {};
    }
    const std::uint8_t* in = postings_.data() + bucketStart_[buckets[k]];
    const std::uint8_t* end = postings_.data() + bucketStart_[buckets[k] + 1];
    if (in == end) continue;
    const auto idf = static_cast<float>(InverseFrequency(entries_, ReadVarint(in)));
    for (std::uint32_t entry = 0; in < end;) {
      entry += ReadVarint(in);
      weight[entry] += idf;
    }
  }

  // The best kCandidates, ties to the earlier entry.
  using Scored = std::pair<float, std::uint32_t>;
  auto better = [](const Scored& a, const Scored& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); };
  std::priority_queue<Scored, std::vector<Scored>, decltype(better)> best(better);  // the worst kept on top
  for (size_t e = 0; e < entries_; ++e) {
    if (weight[e] <= 0) continue;
    const double length = 1.0 - kB + kB * entryUnits_[e] / averageUnits_;
    const Scored scored{static_cast<float>(weight[e] * (kK1 + 1) / (1.0 + kK1 * length)), static_cast<std::uint32_t>(e)};
    if (best.size() < kCandidates) {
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

double NearMatchIndex::CharacterShare(ComparableUnit unit) const {
  // Every unit, even one no entry holds, keeps a little: a misreading can
  // make any character.
  return (characterHolding_[unit] + 0.5) / (characterTotal_ + 0.5 * static_cast<double>(characterHolding_.size()));
}

std::uint32_t NearMatchIndex::BigramHolding(ComparableUnit first, ComparableUnit second) const {
  const size_t b = Bucket(first, second);
  const std::uint8_t* in = postings_.data() + bucketStart_[b];
  return in == postings_.data() + bucketStart_[b + 1] ? 0 : ReadVarint(in);
}

// A noisy-channel score: how much better the entry explains the query, read
// through OCR's errors, than the bank's own language does. That language is a
// bigram model from the index's counts: a character costs the surprise of
// seeing it after the one before. A matched character gains its surprise; a
// misread or extra one costs the chance of that error against its surprise,
// so a misreading, which seldom makes a likely bigram, costs little, while a
// different word, made of likely bigrams, costs much. Stems that many
// questions share surprise little and so weigh little either way.
NearMatchIndex::QueryScores NearMatchIndex::Score(const std::vector<ComparableUnit>& query) const {
  QueryScores scores;
  for (size_t i = 0; i < query.size(); ++i) {
    const double share = CharacterShare(query[i]);
    double p = share;
    if (i > 0) {
      p = (BigramHolding(query[i - 1], query[i]) + kSmoothing * share) /
          (characterHolding_[query[i - 1]] + kSmoothing);
    }
    const double surprise = std::max(0.0, -std::log(std::min(p, 1.0)));
    scores.misread.push_back(static_cast<float>(std::min(0.0, std::log(kMisread * share) + surprise)));
    scores.extra.push_back(static_cast<float>(std::min(0.0, std::log(kExtra * share) + surprise)));
    // A character no entry holds can only be a misreading: no entry could
    // gain it, so it is no part of what the whole query would score.
    const bool held = characterHolding_[query[i]] > 0;
    scores.matched.push_back(held ? static_cast<float>(surprise) : 0.0f);
    if (held) scores.total += static_cast<float>(surprise);
  }
  // A misreading into a likely character is still one error: it costs at
  // most a share of an average character, so that two of them in a short
  // question do not sink it.
  const float mostCost = -kMostErrorCost * scores.total / static_cast<float>(query.size());  // the size counts them all
  for (size_t i = 0; i < query.size(); ++i) {
    scores.misread[i] = std::max(scores.misread[i], mostCost);
    scores.extra[i] = std::max(scores.extra[i], mostCost);
  }
  return scores;
}

// Smith-Waterman local alignment of the query with the entry under those
// scores: the best local score.
double NearMatchIndex::Evidence(const std::vector<ComparableUnit>& query, const QueryScores& scores,
                                  const std::vector<ComparableUnit>& entry) const {
  const auto lost = static_cast<float>(std::log(kLost));
  std::vector<float> column(query.size() + 1, 0.0f);  // scores ending at the previous entry unit
  float best = 0;
  const size_t number = QuestionNumberUnits(entry);
  for (size_t j = 0; j < entry.size(); ++j) {
    const ComparableUnit unit = entry[j];
    // Starting here passes over the entry's first j units.
    const float start =
        j <= number ? 0.0f : -std::min(kSkippedStartCost * static_cast<float>(j - number), kMostSkippedStartCost);
    float diagonal = start, above = start;  // column[i - 1] before and after this unit
    for (size_t i = 1; i <= query.size(); ++i) {
      const float step = query[i - 1] == unit ? scores.matched[i - 1] : scores.misread[i - 1];
      const float score = std::max({start, std::max(diagonal, start) + step, column[i] + lost, above + scores.extra[i - 1]});
      diagonal = column[i];
      column[i] = above = score;
      best = std::max(best, score);
    }
  }
  return best;
}

std::optional<std::vector<NearMatch>> NearMatchIndex::Rank(const BankSnapshot& bank, std::string_view query,
                                                           const SearchOptions& options) const {
  std::vector<ComparableUnit> units = ComparableUnits(query.substr(0, query.find('\0')));
  if (units.size() > kMaxQueryUnits) units.resize(kMaxQueryUnits);
  std::vector<NearMatch> ranked;
  if (units.size() < 2 || entries_ == 0) return ranked;
  bool superseded = false;
  const std::vector<std::uint32_t> candidates = Candidates(units, options, superseded);
  if (superseded) return std::nullopt;

  const QueryScores scores = Score(units);
  std::vector<ComparableUnit> entryUnits;
  for (size_t k = 0; k < candidates.size(); ++k) {
    if ((k & 7) == 0 && Superseded(options)) return std::nullopt;
    entryUnits.clear();
    ForEachComparableUnit(bank.Entry(candidates[k]), [&](ComparableUnit u) { entryUnits.push_back(u); });
    if (entryUnits.size() > kMaxEntryUnits) entryUnits.resize(kMaxEntryUnits);
    const double evidence = Evidence(units, scores, entryUnits);
    ranked.push_back({candidates[k], scores.total > 0 ? std::min(1.0, evidence / scores.total) : 0.0, evidence});
  }
  std::sort(ranked.begin(), ranked.end(), [](const NearMatch& a, const NearMatch& b) {
    return a.similarity > b.similarity || (a.similarity == b.similarity && a.entry < b.entry);
  });
  return ranked;
}

size_t NearMatchIndex::MemoryBytes() const {
  return sizeof(*this) + bucketStart_.capacity() * sizeof(std::uint32_t) + postings_.capacity() +
         entryUnits_.capacity() * sizeof(std::uint16_t) + characterHolding_.capacity() * sizeof(std::uint32_t);
}

std::vector<NearMatch> ShownNearMatches(std::vector<NearMatch> ranked, const NearMatchRule& rule) {
  if (ranked.empty()) return ranked;
  const NearMatch best = ranked.front();
  const double next = ranked.size() > 1 ? ranked[1].evidence : 0.0;
  const bool bestLeads = best.similarity >= rule.least && best.evidence - next >= rule.lead;
  std::erase_if(ranked, [&](const NearMatch& m) {
    return m.similarity < rule.alike && !(bestLeads && m.entry == best.entry);
  });
  return ranked;
}

std::optional<std::vector<NearMatch>> RankNearMatches(const BankSnapshot& bank, std::string_view query,
                                                      const SearchOptions& options) {
  auto ranked = bank.NearIndex().Rank(bank, query, options);
  if (!ranked) return std::nullopt;
  return ShownNearMatches(std::move(*ranked));
}

std::optional<SearchResult> SearchWithNearMatches(const BankSnapshot& bank, std::string_view query,
                                                  const SearchOptions& options) {
  std::optional<SearchResult> exact = SearchBank(bank, query, options);
  if (!exact || !exact->entries.empty()) return exact;
  query = query.substr(0, query.find('\0'));
  if (ComparableDoubleByteCount(query) < kNearMatchMinCharacters) return exact;
  const auto near = RankNearMatches(bank, query, options);
  if (!near) return std::nullopt;
  if (near->empty()) return exact;
  SearchResult result;
  result.text = CutOnCharacter(kNearMatchHeading, options.limit);
  for (size_t k = 0; k < near->size(); ++k) {
    const size_t entry = (*near)[k].entry;
    if (AppendWithinLimit(result, entry, bank.Entry(entry), options.limit)) continue;
    result.truncated = result.truncated || k + 1 < near->size();
    break;
  }
  return result;
}

}  // namespace yz
