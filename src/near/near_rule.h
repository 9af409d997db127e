// Which ranked near matches are shown. The best entry shows when it explains
// the query clearly better than all entries of other words together and the
// bank's own language, and what it leaves unexplained is scattered, as
// misreadings are, rather than a stretch of other words; the entries that
// hold its words show with it, and an entry very alike shows too. Never an
// entry that reads a number of the query as another number, or that differs
// from it by an edit no engine makes (NearMatch::otherWords): those are other
// questions. The rule in full, with how its values were chosen from the
// figures of `make bench`: docs/near-matches.md. Its cases: NearRuleTest.Table
// in tests/near/near_rule_test.cpp.
#pragma once

#include <cstddef>
#include <vector>

#include "near/near_ranking.h"

namespace yz {

inline constexpr double kNearMatchAlike = 0.85;
inline constexpr double kNearMatchLeast = 0.45;
// The lead asked for at similarity s: kNearMatchLead - kNearMatchLeadSlope * s
// nats (8.6 at 0.45, 3.8 at 0.85: e^3.8 is about 45 times as likely; the
// lead is over all entries of other words together, so one rival as close
// as another one costs a lead of log 2).
inline constexpr double kNearMatchLead = 14.0;
inline constexpr double kNearMatchLeadSlope = 12.0;
// The longest stretch of the query's characters, one after another, that the
// best entry may leave unexplained.
inline constexpr size_t kNearMatchLongestMiss = 2;
// The lead (e^18: some 65 million times as likely) at which the best entry
// may leave up to kNearMatchClearLongestMiss characters in a row
// unexplained.
inline constexpr double kNearMatchClearLead = 18.0;
inline constexpr size_t kNearMatchClearLongestMiss = 4;

// How much less lead (nats) a best entry asks when the query holds its
// words whole but for one character added or lost, none read as another
// (NearMatch::misreads and edits). Two added are a word of the query's own.
inline constexpr double kNearMatchWholeWordsRelief = 4.0;

// What an entry gains, in nats, when its answer is one of the options read
// with the query: a question framed with its options is likelier the one
// whose answer the player sees among them.
inline constexpr double kNearMatchOptionEvidence = 10.0;

// The rule's values, which the benchmark varies to show how they were chosen.
struct NearMatchRule {
  double alike = kNearMatchAlike;
  double least = kNearMatchLeast;
  double lead = kNearMatchLead;
  double leadSlope = kNearMatchLeadSlope;
  size_t longestMiss = kNearMatchLongestMiss;
  double clearLead = kNearMatchClearLead;
  size_t clearLongestMiss = kNearMatchClearLongestMiss;
  double optionEvidence = kNearMatchOptionEvidence;
  double wholeWordsRelief = kNearMatchWholeWordsRelief;
  // The most edits no engine makes that a shown entry may differ by.
  size_t otherWords = 0;

  // The lead asked of this best entry, unless it leads clearly.
  double LeadAsked(const NearMatch& best) const {
    return lead - leadSlope * best.similarity - (best.misreads == 0 && best.edits <= 1 ? wholeWordsRelief : 0.0);
  }
};

// The ranked matches (best first) that the rule shows, best first.
std::vector<NearMatch> ShownNearMatches(std::vector<NearMatch> ranked, const NearMatchRule& rule = {});

// The best ranked match's lead, in nats, as the rule weighs it: over all
// entries of other words together (those that answer as it does stand
// with it) and the bank's own language. Entries that read a number as
// another count for nothing; with nothing else ranked, 0.
double NearMatchLead(const std::vector<NearMatch>& ranked, const NearMatchRule& rule = {});

}  // namespace yz
