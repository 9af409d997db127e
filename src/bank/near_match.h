// Near matches: when no entry contains the query, the entries most like it.
// OCR misreads a character that looks like another, drops or doubles
// punctuation, or joins a question number to the text, and an exact search
// on two recognised lines then finds nothing while the clock runs.
//
// Texts are compared in a comparable form: half width, without punctuation,
// spaces or line breaks. Candidates come from an inverted index of the
// character bigrams of every entry, scored with BM25 (each bigram weighted by
// how rare it is, with a mild penalty on long entries); the best few are then
// aligned with the query by Smith-Waterman local alignment under a
// noisy-channel score: a matched character counts by how surprising the
// bank's own bigram statistics find it there, and a misread one costs little
// when it makes an unlikely bigram, as misreadings do, but much when it makes
// a likely one, as a different word does. The similarity is the alignment's
// score over what the whole query would score: 1 for a query found whole in
// the entry, lower for every misread, missing or extra character, and low
// for a query that shares only common words and question stems.
// The index is built by the first near search on a snapshot (the main
// window asks for it right after a load).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "bank/search.h"

namespace yz {

// "近似匹配：" and a line break: the first line of a result of near matches,
// so the player knows they are no exact hits. Bytes, as the fuzzers' clang
// cannot compile literals to GBK.
inline constexpr std::string_view kNearMatchHeading = "\xBD\xFC\xCB\xC6\xC6\xA5\xC5\xE4\xA3\xBA\r\n";

// Near matches are looked for only for a query with at least this many
// double-byte characters besides punctuation: shorter ones are still being
// typed, or pinyin initials.
inline constexpr size_t kNearMatchMinCharacters = 4;

// Which near matches are shown. An entry at least kNearMatchAlike alike is
// shown; so is the best one when it is at least kNearMatchLeast alike and
// explains the query better than every other entry by kNearMatchLead nats
// (e^5, about 150 times as likely). A question not in the bank often comes
// as close to some entries that share its stem and a common word as a
// misread question comes to its own, but then as close to several of them;
// a misread question's own entry stands out. Chosen from the figures that
// `make bench` prints (near_match_bench): the share of questions not in the
// bank that show something against the share of misread questions whose
// entry is shown first, for each choice.
inline constexpr double kNearMatchAlike = 0.85;
inline constexpr double kNearMatchLeast = 0.55;
inline constexpr double kNearMatchLead = 5.0;

// One character of the comparable form: an ASCII letter (lower case) or
// digit as its byte, a double-byte character as lead << 8 | trail.
using ComparableUnit = std::uint16_t;

// The comparable form of a text: its half-width form less ASCII punctuation,
// spaces and control bytes, and less the GBK punctuation and symbol rows.
std::vector<ComparableUnit> ComparableUnits(std::string_view text);
// How many double-byte characters the comparable form holds.
size_t ComparableDoubleByteCount(std::string_view text);

struct NearMatch {
  size_t entry;
  double similarity;  // 0 to 1; 1 when the query's comparable form lies whole in the entry's
  double evidence;    // the alignment's score, in nats: how much better the entry explains the query
};

// The index of near matches over one snapshot: the bigram postings, the
// length of each entry and the weight of each character.
class NearMatchIndex {
 public:
  static std::unique_ptr<const NearMatchIndex> Build(const BankSnapshot& bank);

  // The entries most like the query, best first, aligned and scored, whatever
  // their similarity; nothing when superseded.
  std::optional<std::vector<NearMatch>> Rank(const BankSnapshot& bank, std::string_view query,
                                             const SearchOptions& options = {}) const;

  size_t MemoryBytes() const;

 private:
  NearMatchIndex() = default;
  size_t Bucket(ComparableUnit first, ComparableUnit second) const;
  // The query's candidates: the entries with the best BM25 scores.
  std::vector<std::uint32_t> Candidates(const std::vector<ComparableUnit>& query, const SearchOptions& options,
                                        bool& superseded) const;
  // What each query character adds to an alignment when the entry holds it
  // there, and what it costs when misread or extra.
  struct QueryScores {
    std::vector<float> matched, misread, extra;
    float total = 0;  // all matched
  };
  QueryScores Score(const std::vector<ComparableUnit>& query) const;
  double Evidence(const std::vector<ComparableUnit>& query, const QueryScores& scores,
                  const std::vector<ComparableUnit>& entry) const;
  // Entries holding the character, or the bigram (with those sharing its bucket).
  double CharacterShare(ComparableUnit unit) const;
  std::uint32_t BigramHolding(ComparableUnit first, ComparableUnit second) const;

  size_t entries_ = 0;
  unsigned bucketBits_ = 0;
  // Bucket b's postings are postings_[bucketStart_[b], bucketStart_[b + 1]):
  // the number of entries, then each entry as the difference from the one
  // before, ascending, as 7-bit groups. Bigrams share a bucket when they hash
  // alike; the alignment after it tells them apart.
  std::vector<std::uint32_t> bucketStart_;
  std::vector<std::uint8_t> postings_;
  std::vector<std::uint16_t> entryUnits_;  // comparable units per entry, at most 65535
  double averageUnits_ = 0;
  std::vector<std::uint32_t> characterHolding_;  // entries holding each comparable unit
  double characterTotal_ = 0;                   // their sum
};

// Which of the ranked near matches are shown: the rule above, whose
// values the benchmark varies to show how they were chosen.
struct NearMatchRule {
  double alike = kNearMatchAlike;
  double least = kNearMatchLeast;
  double lead = kNearMatchLead;
};
std::vector<NearMatch> ShownNearMatches(std::vector<NearMatch> ranked, const NearMatchRule& rule = {});

// The near matches that are shown, best first.
std::optional<std::vector<NearMatch>> RankNearMatches(const BankSnapshot& bank, std::string_view query,
                                                      const SearchOptions& options = {});

// The search the tool runs: the exact search of SearchBank, and when it finds
// nothing for a query of at least kNearMatchMinCharacters characters, the near
// matches alike enough to show, best first, under kNearMatchHeading, within
// the same limit. Nothing when superseded.
std::optional<SearchResult> SearchWithNearMatches(const BankSnapshot& bank, std::string_view query,
                                                  const SearchOptions& options = {});

}  // namespace yz
