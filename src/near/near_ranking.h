// The ranking of near matches: the index's candidates for a query, aligned
// with it by Smith-Waterman local alignment under a noisy-channel score. A
// matched character counts by how surprising the bank's own bigram
// statistics find it there, and a misread one costs little when it makes an
// unlikely bigram, as misreadings do, but much when it makes a likely one, as
// a different word does. A misreading into a look-alike that a real engine
// makes (near/lookalikes.h) costs less still, or gains, as its chance says;
// and the candidates are looked for with the likeliest characters each query
// character is read from too. The similarity is the alignment's score over what
// the whole query would score: 1 for a query found whole in the entry, lower
// for every misread, missing or extra character, and low for a query that
// shares only common words and question stems. How an alignment counts its
// misreadings, edits and other words: tests/near/near_ranking_test.cpp.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "bank/search.h"
#include "near/bigram_index.h"
#include "near/comparable_form.h"

namespace yz {

class BankSnapshot;

// What an edit no engine makes costs an entry, in nats, against its
// evidence and its likeness: a question one word away from an entry is
// another question, and a rival that differs so stands less against the
// entry the query was read from.
inline constexpr double kOtherWordCost = 8.0;

struct NearMatch {
  size_t entry;
  double similarity;  // 0 to 1; 1 when the query's comparable form lies whole in the entry's
  // The alignment's score, in nats: how much better the entry explains the
  // query, what it left at the query's ends counted as extra characters.
  double evidence;
  // Whether the entry holds the words that the best ranked entry matched the
  // query with: a repeat of the same text (with other punctuation, another
  // answer), which answers the player as the best one does. The best holds
  // its own words.
  bool sameWords = false;
  // Whether the entry answers as the best ranked one does: either holds the
  // other's answer (what follows its last "答案", two characters at least),
  // as a poem holds its title's author and the line after a line. Showing
  // the best alone then shows the answer either would.
  bool sameAnswer = false;
  // Whether the alignment reads a number of the query as another number of
  // the entry (其一 for 其二): then it is another question, however alike.
  bool numbersDiffer = false;
  // The longest stretch of the query's units, one after another, that the
  // entry does not hold there: misreadings are scattered, another question's
  // words come together.
  size_t longestMiss = 0;
  // How many of the query's units the alignment reads as other characters
  // of the entry (a look-alike that gains aside), those left at the query's
  // ends included where the entry goes on. With none, the entry's words
  // stand whole in the query, with characters added or lost: an engine adds
  // a stray character now and then, while another question's words differ
  // by other characters.
  size_t misreads = 0;
  // How many edits the alignment makes: those misreads, the query's units
  // added, and the entry's lost.
  size_t edits = 0;
  // How many of those edits no engine makes (near/misreadings.h): a
  // character read as one it does not look like, a negation added or lost,
  // a word read as its opposite, also just outside the alignment. Each is
  // another question's word, and costs the entry kOtherWordCost nats.
  size_t otherWords = 0;
  // How many of the query's units the alignment reads as characters an
  // engine was never seen to read them as, taken for misreadings only
  // because the engine loses its way in those characters now and then or
  // the two share a part (MayBeMisread): likely misreadings, but no known
  // ones.
  size_t guessedReads = 0;
  // Whether the entry's answer is one of the options read with the query.
  bool answersOption = false;
};

// The index of near matches over one snapshot: its bigram index and what
// ranking with it takes.
class NearMatchIndex {
 public:
  static std::unique_ptr<const NearMatchIndex> Build(const BankSnapshot& bank);

  // The entries most like the query, best first, aligned and scored, whatever
  // their similarity; nothing when superseded.
  std::optional<std::vector<NearMatch>> Rank(const BankSnapshot& bank, std::string_view query,
                                             const SearchOptions& options = {}) const;

  size_t MemoryBytes() const;

 private:
  explicit NearMatchIndex(const BankSnapshot& bank) : bigrams_(bank) {}
  // What each query character adds to an alignment when the entry holds it
  // there, and what it costs when misread or extra.
  struct QueryScores {
    std::vector<float> matched, misread, extra;
    float total = 0;  // all matched
    // The query's characters an engine reads now and then from another
    // one: by the character shown, the query units read from it and what
    // reading them so scores, a look-alike's misreading costing less than
    // another, or gaining.
    struct Alike {
      ComparableUnit shown;
      std::uint32_t at;
      float score;
      bool misreading;  // whether an engine makes it, by its count or the shapes
    };
    std::vector<Alike> alikes;            // by shown, then at
    std::vector<std::uint64_t> anyShown;  // a bit for each unit that alikes holds as shown
    std::span<const Alike> AlikesOf(ComparableUnit shown) const;
  };
  QueryScores Score(const std::vector<ComparableUnit>& query) const;
  // The best local alignment of the query with the entry: its score, and the
  // entry's units it spans, [from, to).
  struct Alignment {
    double evidence = 0;
    size_t from = 0, to = 0;            // in the entry
    size_t queryFrom = 0, queryTo = 0;  // in the query
    bool numbersDiffer = false;
    size_t longestMiss = 0;
    size_t misreads = 0, edits = 0, otherWords = 0, guessedReads = 0;
    // Whether the match ends with a query unit added that no lost unit of
    // the entry was paired with.
    bool endsAdded = false;
  };
  // lineStarts marks the entry's units that begin a line of it, as many as
  // its units.
  Alignment Align(const std::vector<ComparableUnit>& query, const QueryScores& scores,
                  const std::vector<ComparableUnit>& entry, const std::vector<bool>& lineStarts) const;

  BigramIndex bigrams_;
};

}  // namespace yz
