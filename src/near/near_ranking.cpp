#include "near/near_ranking.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>

#include "bank/entry_answer.h"
#include "bank/question_bank.h"
#include "near/lookalikes.h"
#include "near/misreadings.h"
#include "near/parts.h"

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

// What an alignment that starts at the entry's unit j pays for passing over
// the units before it, after a question number of that many units.
float StartCost(size_t j, size_t number) {
  return j <= number ? 0.0f : std::min(kSkippedStartCost * static_cast<float>(j - number), kMostSkippedStartCost);
}

// The characters an engine reads as this one at least kCandidateAlike of
// the times it sees them, the kCandidateAlikes likeliest: those that the
// candidates are looked for with as well.
constexpr double kCandidateAlike = 0.02;
constexpr size_t kCandidateAlikes = 5;

std::vector<ComparableUnit> LikelyShown(ComparableUnit read) {
  std::vector<std::pair<double, ComparableUnit>> likely;
  for (const Lookalike& lookalike : LookalikesReadAs(read)) {
    if (const double chance = LookalikeChance(lookalike); chance >= kCandidateAlike) {
      likely.push_back({chance, lookalike.shown});
    }
  }
  std::sort(likely.begin(), likely.end(), std::greater<>());
  std::vector<ComparableUnit> shown;
  for (size_t k = 0; k < likely.size() && k < kCandidateAlikes; ++k) shown.push_back(likely[k].second);
  return shown;
}

// Where the entry's answer starts: at its last 答案, or at its end.
size_t AnswerMarkAt(const std::vector<ComparableUnit>& entry) {
  constexpr ComparableUnit kAnswerMark[] = {UnitOf(kAnswer.substr(0, 2)), UnitOf(kAnswer.substr(2))};
  const auto mark = std::find_end(entry.begin(), entry.end(), std::begin(kAnswerMark), std::end(kAnswerMark));
  return static_cast<size_t>(mark - entry.begin());
}

// Whether units[k] is a 一 that a number may leave out: before 十, 百, 千 or
// 万 and after no digit (一百八十四 is 百八十四, 一百一十七 is 一百十七).
bool OptionalOne(const std::vector<ComparableUnit>& units, size_t k) {
  const auto isPlace = [](ComparableUnit u) {
    return u == UnitOf(kTen) || u == UnitOf(kHundred) || u == UnitOf(kThousand) || u == UnitOf(kTenThousand);
  };
  if (units[k] != UnitOf(kOne) || k + 1 >= units.size() || !isPlace(units[k + 1])) return false;
  return k == 0 || !IsNumeral(units[k - 1]) || isPlace(units[k - 1]);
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
  std::vector<float> surprises;  // of each unit where it stands, held or not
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
    surprises.push_back(static_cast<float>(surprise));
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
  // A look-alike read for the character shown: as likely as the engine
  // makes it against the bank's own language, never worse than any
  // misreading nor better than the character itself.
  // Every character an engine may read as the query's is listed too, as a
  // misreading that gains nothing: the rest are other words.
  scores.anyShown.assign((std::size_t{1} << 16) / 64, 0);
  for (size_t i = 0; i < query.size(); ++i) {
    const auto at = static_cast<std::uint32_t>(i);
    const size_t first = scores.alikes.size();
    for (const Lookalike& lookalike : LookalikesReadAs(query[i])) {
      const auto likely = static_cast<float>(std::log(LookalikeChance(lookalike))) + surprises[i];
      scores.alikes.push_back({lookalike.shown, at, std::min(std::max(likely, scores.misread[i]), scores.matched[i]),
                               IsMisreading(lookalike.shown, query[i])});
    }
    for (const ComparableUnit shown : MisreadFrom(query[i])) {
      const auto counted = std::find_if(scores.alikes.begin() + static_cast<long>(first), scores.alikes.end(),
                                        [&](const QueryScores::Alike& a) { return a.shown == shown; });
      if (counted == scores.alikes.end()) scores.alikes.push_back({shown, at, scores.misread[i], true});
    }
    for (size_t k = first; k < scores.alikes.size(); ++k) {
      const ComparableUnit shown = scores.alikes[k].shown;
      scores.anyShown[shown >> 6] |= std::uint64_t{1} << (shown & 63);
    }
  }
  std::sort(scores.alikes.begin(), scores.alikes.end(), [](const QueryScores::Alike& a, const QueryScores::Alike& b) {
    return a.shown != b.shown ? a.shown < b.shown : a.at < b.at;
  });
  return scores;
}

std::span<const NearMatchIndex::QueryScores::Alike> NearMatchIndex::QueryScores::AlikesOf(ComparableUnit shown) const {
  if (!(anyShown[shown >> 6] >> (shown & 63) & 1)) return {};
  const auto [from, to] = std::equal_range(alikes.begin(), alikes.end(), Alike{shown, 0, 0, false},
                                           [](const Alike& a, const Alike& b) { return a.shown < b.shown; });
  return {from, to};
}

// Smith-Waterman local alignment of the query with the entry under those
// scores: the best local score, and where in the entry it lies.
NearMatchIndex::Alignment NearMatchIndex::Align(const std::vector<ComparableUnit>& query, const QueryScores& scores,
                                                const std::vector<ComparableUnit>& entry,
                                                const std::vector<bool>& lineStarts) const {
  // A cell of the alignment: its score, where it began in the entry and in
  // the query, and whether it read a number as another.
  struct Cell {
    float score = 0;
    std::uint32_t from = 0, queryFrom = 0;
    bool differs = false;
    std::uint16_t miss = 0, longestMiss = 0;  // query units unmatched in a row: now, and the most
    // Query units read as another unit of the entry, and those read as
    // another, added or lost; of those, the edits no engine makes.
    std::uint16_t misreads = 0, edits = 0, otherWords = 0, guessedReads = 0;
    // A unit lost from the entry, or one added in the query, a step or two
    // back and not yet paired: a unit lost near one added are one read as
    // the other (多多 for 多少, 工作 for 作者), however the alignment
    // put them.
    ComparableUnit lostUnit = 0;
    std::uint16_t addedAt = 0;  // the query unit added, counted from 1
    std::uint8_t pendingAge = 0;
  };
  // What a step of the alignment does with the query's unit: matches it
  // (or a look-alike explains it), reads it as another unit of the entry,
  // adds it (the entry holds none there), or passes over a unit of the
  // entry that the query lost.
  enum class Step { kMatched, kMisread, kAdded, kLost };
  // How many aligned steps a lost or added unit waits for its pair.
  constexpr std::uint8_t kPairedWithin = 2;
  const auto lost = static_cast<float>(std::log(kLost));
  std::vector<Cell> column(query.size() + 1);  // the cells ending at the previous entry unit
  Alignment alignment;
  float best = 0;
  const size_t number = QuestionNumberUnits(entry);
  // Whether the entry's unit read as the query's at `at` is another word
  // (IsOtherWord, answered from the query's own list of what each of its
  // units may be read from).
  const auto otherWordAt = [&](ComparableUnit shown, size_t at) {
    const ComparableUnit read = query[at];
    if (shown == read || shown < 0x8000 || read < 0x8000 || (IsNumeral(shown) && IsNumeral(read))) return false;
    for (const QueryScores::Alike& alike : scores.AlikesOf(shown)) {
      if (alike.at == at) return !alike.misreading;
    }
    return !MayBeMisread(shown, read);
  };
  for (size_t j = 0; j < entry.size(); ++j) {
    const ComparableUnit unit = entry[j];
    const bool numeral = IsNumeral(unit);
    // Whether the engine misreads this unit now and then as characters it
    // was never seen to read it as.
    const bool often = OftenMisread(unit);
    const std::span<const QueryScores::Alike> alikes = scores.AlikesOf(unit);
    size_t nextAlike = 0;
    const auto here = static_cast<std::uint32_t>(j);
    // Starting here passes over the entry's first j units.
    const float start = -StartCost(j, number);
    Cell diagonal{.score = start, .from = here};  // column[i - 1] before this unit
    Cell above = diagonal;                        // and after it
    for (size_t i = 1; i <= query.size(); ++i) {
      const ComparableUnit read = query[i - 1];
      const bool match = read == unit;
      float gain = match ? scores.matched[i - 1] : scores.misread[i - 1];
      // A look-alike that gains explains the query's unit as a match does.
      // A character read as one no engine reads it as is another word
      // (IsOtherWord, said here without looking the pair up again).
      bool explained = match;
      bool listed = false, misreading = false;
      if (nextAlike < alikes.size() && alikes[nextAlike].at == i - 1) {
        const QueryScores::Alike& alike = alikes[nextAlike++];
        listed = true;
        misreading = alike.misreading;
        if (!match) {
          gain = alike.score;
          explained = alike.score > 0;
        }
      }
      const bool unknown = !match && unit >= 0x8000 && read >= 0x8000 && !(numeral && IsNumeral(read)) && !misreading;
      // (MayBeMisread, with OftenMisread looked up once for the unit.)
      const bool otherWord =
          unknown && (listed || AreOpposites(unit, read) || !(often || DrawnWithSamePart(unit, read)));
      const bool guessed = unknown && !otherWord;
      const bool otherNumber = !match && numeral && IsNumeral(read);
      const auto fresh = static_cast<std::uint32_t>(i - 1);
      // Nothing better than to start here. An alignment that goes on from
      // this cell starts with this pair, read as another, at the cost of
      // starting one unit sooner.
      Cell cell{.score = start,
                .from = here,
                .queryFrom = fresh,
                .miss = 1,
                .longestMiss = 1,
                .misreads = 1,
                .edits = 1,
                .otherWords = otherWord,
                .guessedReads = guessed};
      // differs: whether the step reads a number as another; other: whether
      // no engine makes that edit; guess: whether it takes a reading never
      // seen for a misreading (guessedReads); lostUnit, addedAt: the entry
      // unit the step loses, or where the query unit it adds stands,
      // counted from 1.
      const auto consider = [&](float score, const Cell& from, Step step, bool differs, bool other, bool guess,
                                ComparableUnit lostUnit = 0, size_t addedAt = 0) {
        if (score <= cell.score) return;
        // Query units unmatched in a row: a lost entry unit leaves the run
        // as it was.
        const auto miss = static_cast<std::uint16_t>(step == Step::kLost      ? from.miss
                                                     : step == Step::kMatched ? 0
                                                                              : from.miss + 1);
        cell = {.score = score,
                .from = from.from,
                .queryFrom = from.queryFrom,
                .differs = from.differs || differs,
                .miss = miss,
                .longestMiss = std::max(from.longestMiss, miss),
                .misreads = static_cast<std::uint16_t>(from.misreads + (step == Step::kMisread)),
                .edits = static_cast<std::uint16_t>(from.edits + (step != Step::kMatched)),
                .otherWords = from.otherWords,
                .guessedReads = static_cast<std::uint16_t>(from.guessedReads + guess),
                .lostUnit = from.lostUnit,
                .addedAt = from.addedAt,
                .pendingAge = static_cast<std::uint8_t>(from.pendingAge + 1)};
        // A lost unit meets an added one still waiting, or the other way
        // round: the pair is read as one another.
        const ComparableUnit shown = lostUnit ? lostUnit : cell.lostUnit;
        const size_t added = addedAt ? addedAt : cell.addedAt;
        if ((lostUnit || addedAt) && shown && added) {
          other = other || otherWordAt(shown, added - 1);
          cell.lostUnit = 0;
          cell.addedAt = 0;
        } else if (lostUnit || addedAt) {
          cell.lostUnit = lostUnit;
          cell.addedAt = static_cast<std::uint16_t>(addedAt);
          cell.pendingAge = 0;
        } else if (cell.pendingAge > kPairedWithin) {
          cell.lostUnit = 0;
          cell.addedAt = 0;
        }
        cell.otherWords = static_cast<std::uint16_t>(cell.otherWords + other);
      };
      const Step readStep = explained ? Step::kMatched : Step::kMisread;
      if (diagonal.score > start) {
        consider(diagonal.score + gain, diagonal, readStep, otherNumber, otherWord, guessed);
      } else {
        consider(start + gain, Cell{.score = start, .from = here, .queryFrom = fresh}, readStep, otherNumber,
                 otherWord, guessed);
      }
      // A number longer or shorter by a numeral differs too (二十一 for
      // 二十); a numeral where the other holds no number is a character
      // dropped or added (下句 for 下一句), and so is a 一 that the number
      // may leave out (百八十四 for 一百八十四).
      const bool queryNumberHere = IsNumeral(read) || (i < query.size() && IsNumeral(query[i]));
      const bool entryNumberHere = numeral || (j + 1 < entry.size() && IsNumeral(entry[j + 1]));
      // A negation lost or added makes another question.
      consider(column[i].score + lost, column[i], Step::kLost, numeral && queryNumberHere && !OptionalOne(entry, j),
               IsNegation(unit), false, unit, 0);
      consider(above.score + scores.extra[i - 1], above, Step::kAdded,
               IsNumeral(read) && entryNumberHere && !OptionalOne(query, i - 1), IsNegation(read), false, 0, i);
      diagonal = column[i];
      column[i] = above = cell;
      // A unit that the alignment explains at no gain nor cost (一年's
      // 年, 什么's 么) still lies within it.
      const bool further = best > 0 && cell.score == best && cell.from == alignment.from && i > alignment.queryTo;
      if (cell.score > best || further) {
        best = cell.score;
        alignment = {.evidence = cell.score, .from = cell.from, .to = j + 1, .queryFrom = cell.queryFrom,
                     .queryTo = i, .numbersDiffer = cell.differs, .longestMiss = cell.longestMiss,
                     .misreads = cell.misreads, .edits = cell.edits, .otherWords = cell.otherWords,
                     .guessedReads = cell.guessedReads,
                     .endsAdded = cell.addedAt == i};
      }
    }
  }
  // A number just past either end, where the alignment stopped rather than
  // read it as another, differs as well.
  const auto otherNumbers = [&](size_t q, size_t e) {
    return IsNumeral(query[q]) && IsNumeral(entry[e]) && query[q] != entry[e];
  };
  // What lies outside the alignment is unmatched as well, and read as
  // other characters where the entry goes on there.
  alignment.longestMiss =
      std::max({alignment.longestMiss, alignment.queryFrom, query.size() - alignment.queryTo});
  if (alignment.from > number) alignment.misreads += alignment.queryFrom;
  if (alignment.to < entry.size()) alignment.misreads += query.size() - alignment.queryTo;
  alignment.edits += alignment.queryFrom + query.size() - alignment.queryTo;
  if (best > 0) {
    if (alignment.queryTo < query.size() && alignment.to < entry.size() && otherNumbers(alignment.queryTo, alignment.to)) {
      alignment.numbersDiffer = true;
    }
    if (alignment.queryFrom > 0 && alignment.from > 0 && otherNumbers(alignment.queryFrom - 1, alignment.from - 1)) {
      alignment.numbersDiffer = true;
    }
    // A number of the query that goes on past the entry's, where the entry
    // holds no numeral, is a longer number (其二四 for 其二).
    const size_t q = alignment.queryTo, e = alignment.to;
    if (q < query.size() && q > 0 && e > 0 && IsNumeral(query[q]) && IsNumeral(query[q - 1]) &&
        IsNumeral(entry[e - 1]) && (e == entry.size() || !IsNumeral(entry[e]))) {
      alignment.numbersDiffer = true;
    }
    // Just outside the alignment, where the query goes on: a character that
    // stands where the entry's question holds one no engine reads as it, or
    // a negation where the entry holds nothing, is another word too (西汉 for
    // 东汉 at the line's start, 不 before it). Past the question, where the
    // entry's answer starts, a query goes on with what else the screen showed
    // (options read into the line). Across the end of one of the entry's
    // lines it holds nothing there: a line matched from the middle of a
    // poem, with a stray character read at its start or end (a speck, a
    // panel's edge), stands beside the line before or after it, not beside
    // another word.
    const auto otherThere = [&](size_t at, std::optional<ComparableUnit> shown) {
      return shown ? otherWordAt(*shown, at) : IsNegation(query[at]);
    };
    if (alignment.queryFrom > 0 &&
        otherThere(alignment.queryFrom - 1, alignment.from > number && !lineStarts[alignment.from]
                                                ? std::optional(entry[alignment.from - 1])
                                                : std::nullopt)) {
      ++alignment.otherWords;
    }
    const size_t answer = AnswerMarkAt(entry);
    if (q < query.size() && (e < answer || e == entry.size()) &&
        otherThere(q, e < entry.size() && !lineStarts[e] ? std::optional(entry[e]) : std::nullopt)) {
      ++alignment.otherWords;
    } else if (q == query.size() && alignment.endsAdded && e < answer && !lineStarts[e] &&
               otherWordAt(entry[e], q - 1)) {
      // The match ends by adding a query unit that costs nothing (a rare
      // character after the one before) where the entry goes on with
      // another: the query's last word read for the entry's (寒热 for
      // 寒冷), however the alignment put it.
      ++alignment.otherWords;
    }
  }
  return alignment;
}

namespace {

// What an entry answers (SplitEntry) in comparable form, when it is two
// units at least; else none.
std::vector<ComparableUnit> AnswerUnits(std::string_view entry) {
  const std::optional<std::string_view> answer = SplitEntry(entry).answer;
  std::vector<ComparableUnit> units = answer ? ComparableUnits(*answer) : std::vector<ComparableUnit>();
  if (units.size() < 2) units.clear();
  return units;
}

}  // namespace

std::optional<std::vector<NearMatch>> NearMatchIndex::Rank(const BankSnapshot& bank, std::string_view query,
                                                           const SearchOptions& options) const {
  std::vector<ComparableUnit> units = ComparableUnits(query.substr(0, query.find('\0')));
  units.erase(units.begin(), units.begin() + static_cast<long>(LeadingMarkUnits(units)));
  if (units.size() > kMaxQueryUnits) units.resize(kMaxQueryUnits);
  std::vector<NearMatch> ranked;
  if (units.size() < 2 || bigrams_.entries() == 0) return ranked;
  // The characters each unit is most often read from look for candidates
  // as well: a short title with two look-alikes misread keeps few bigrams.
  std::vector<std::vector<ComparableUnit>> readFrom(units.size());
  for (size_t i = 0; i < units.size(); ++i) readFrom[i] = LikelyShown(units[i]);
  const std::optional<std::vector<std::uint32_t>> candidates =
      bigrams_.Candidates(units, kCandidates, options, readFrom);
  if (!candidates) return std::nullopt;

  const QueryScores scores = Score(units);
  std::vector<std::vector<ComparableUnit>> entries(candidates->size());
  std::vector<Alignment> alignments(candidates->size());
  for (size_t k = 0; k < candidates->size(); ++k) {
    if ((k & 7) == 0 && options.Superseded()) return std::nullopt;
    std::vector<ComparableUnit>& entry = entries[k];
    std::vector<bool> lineStarts;
    bool afterBreak = false;
    ForEachComparableUnit(
        bank.Entry((*candidates)[k]),
        [&](ComparableUnit u) {
          entry.push_back(u);
          lineStarts.push_back(afterBreak);
          afterBreak = false;
        },
        [&](unsigned char skipped) { afterBreak = afterBreak || skipped == '\n' || skipped == '\r'; });
    if (entry.size() > kMaxEntryUnits) {
      entry.resize(kMaxEntryUnits);
      lineStarts.resize(kMaxEntryUnits);
    }
    alignments[k] = Align(units, scores, entry, lineStarts);
    // What the alignment left of the query at either end is unexplained:
    // each of those units costs what an extra one does, so an entry that
    // holds only part of a line explains it less than one that holds it
    // all. How alike the words are counts what the entry holds there, and
    // the start's cost counts in the ranking only.
    double evidence = alignments[k].evidence;
    for (size_t i = 0; i < alignments[k].queryFrom; ++i) evidence += scores.extra[i];
    for (size_t i = alignments[k].queryTo; i < units.size(); ++i) evidence += scores.extra[i];
    // Another question's word weighs against the entry, however alike the
    // rest (最小 for 最大).
    const double otherWords = kOtherWordCost * static_cast<double>(alignments[k].otherWords);
    evidence -= otherWords;
    const double alike =
        alignments[k].evidence + StartCost(alignments[k].from, QuestionNumberUnits(entry)) - otherWords;
    ranked.push_back({.entry = k,
                      .similarity = scores.total > 0 ? std::clamp(alike / scores.total, 0.0, 1.0) : 0.0,
                      .evidence = evidence,
                      .numbersDiffer = alignments[k].numbersDiffer,
                      .longestMiss = alignments[k].longestMiss,
                      .misreads = alignments[k].misreads,
                      .edits = alignments[k].edits,
                      .otherWords = alignments[k].otherWords,
                      .guessedReads = alignments[k].guessedReads});
  }
  std::sort(ranked.begin(), ranked.end(), [&](const NearMatch& a, const NearMatch& b) {
    if (a.similarity != b.similarity) return a.similarity > b.similarity;
    return (*candidates)[a.entry] < (*candidates)[b.entry];
  });
  if (ranked.empty()) return ranked;
  // The words the best entry matched the query with; an entry that holds
  // them answers as it does.
  const size_t best = ranked.front().entry;
  const auto wordsBegin = entries[best].begin() + static_cast<long>(alignments[best].from);
  const auto wordsEnd = entries[best].begin() + static_cast<long>(alignments[best].to);
  const auto holds = [](const std::vector<ComparableUnit>& text, std::span<const ComparableUnit> part) {
    return !part.empty() && std::search(text.begin(), text.end(), part.begin(), part.end()) != text.end();
  };
  const std::vector<ComparableUnit> bestAnswer = AnswerUnits(bank.Entry((*candidates)[best]));
  for (NearMatch& m : ranked) {
    const std::vector<ComparableUnit>& entry = entries[m.entry];
    m.sameWords = std::search(entry.begin(), entry.end(), wordsBegin, wordsEnd) != entry.end();
    m.sameAnswer = holds(entry, bestAnswer) || holds(entries[best], AnswerUnits(bank.Entry((*candidates)[m.entry])));
    m.entry = (*candidates)[m.entry];
  }
  return ranked;
}

size_t NearMatchIndex::MemoryBytes() const { return sizeof(*this) + bigrams_.MemoryBytes(); }

}  // namespace yz
