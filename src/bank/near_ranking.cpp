#include "bank/near_ranking.h"

#include <algorithm>
#include <cmath>

#include "bank/question_bank.h"

namespace yz {
namespace {

// How many of the best BM25 candidates are aligned with the query. The right
// entry is almost always among the first few; the rest is room for queries
// made mostly of words that many entries share.
constexpr size_t kCandidates = 64;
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

}  // namespace

std::unique_ptr<const NearMatchIndex> NearMatchIndex::Build(const BankSnapshot& bank) {
  return std::unique_ptr<const NearMatchIndex>(new NearMatchIndex(bank));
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
    const double share = bigrams_.CharacterShare(query[i]);
    double p = share;
    if (i > 0) {
      p = (bigrams_.BigramHolding(query[i - 1], query[i]) + kSmoothing * share) /
          (bigrams_.CharacterHolding(query[i - 1]) + kSmoothing);
    }
    const double surprise = std::max(0.0, -std::log(std::min(p, 1.0)));
    scores.misread.push_back(static_cast<float>(std::min(0.0, std::log(kMisread * share) + surprise)));
    scores.extra.push_back(static_cast<float>(std::min(0.0, std::log(kExtra * share) + surprise)));
    // A character no entry holds can only be a misreading: no entry could
    // gain it, so it is no part of what the whole query would score.
    const bool held = bigrams_.CharacterHolding(query[i]) > 0;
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
  if (units.size() < 2 || bigrams_.entries() == 0) return ranked;
  const std::optional<std::vector<std::uint32_t>> candidates = bigrams_.Candidates(units, kCandidates, options);
  if (!candidates) return std::nullopt;

  const QueryScores scores = Score(units);
  std::vector<ComparableUnit> entryUnits;
  for (size_t k = 0; k < candidates->size(); ++k) {
    if ((k & 7) == 0 && options.Superseded()) return std::nullopt;
    const std::uint32_t entry = (*candidates)[k];
    entryUnits.clear();
    ForEachComparableUnit(bank.Entry(entry), [&](ComparableUnit u) { entryUnits.push_back(u); });
    if (entryUnits.size() > kMaxEntryUnits) entryUnits.resize(kMaxEntryUnits);
    const double evidence = Evidence(units, scores, entryUnits);
    ranked.push_back({entry, scores.total > 0 ? std::min(1.0, evidence / scores.total) : 0.0, evidence});
  }
  std::sort(ranked.begin(), ranked.end(), [](const NearMatch& a, const NearMatch& b) {
    return a.similarity > b.similarity || (a.similarity == b.similarity && a.entry < b.entry);
  });
  return ranked;
}

size_t NearMatchIndex::MemoryBytes() const { return sizeof(*this) + bigrams_.MemoryBytes(); }

}  // namespace yz
