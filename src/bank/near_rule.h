// Which ranked near matches are shown. Entries that read a number of the
// query as another number are never shown: they are other questions; nor
// are those that differ from it by an edit no engine makes (a character
// read as one it does not look like, a negation added or lost, an
// opposite: NearMatch::otherWords), however alike the rest. Of
// the rest, the best is shown, with every entry that holds the same words,
// when it explains the query clearly better than all entries of other words
// together and the bank's own language (by its lead, in nats; an entry that
// answers as it does, as a poem and the question asked about it do, does
// not stand against it, and an entry whose answer is one of the options
// read with the query counts kNearMatchOptionEvidence more) and the query's
// unexplained characters are scattered, as misreadings are, rather than a
// stretch of other words. The lead asked for falls as the best entry grows
// alike: a query read with many misreadings must stand out further. It
// falls too when the query holds the best entry's words whole but for one
// character added or lost: an engine adds a stray character or loses a thin
// one now and then, while a question not in the bank differs from its
// neighbours by other words, read where theirs stand. A best entry that
// leads by a wide margin (kNearMatchClearLead nats) may leave a longer
// stretch unexplained: a real engine misreads several characters in a row
// now and then, at a line's end most of all. An entry at least
// kNearMatchAlike alike is shown too, with the same condition on the
// stretch. A question not in the bank often comes as close to some entries
// that share its stem and a common word as a misread question comes to its
// own, but then as close to several of them, or with a word of its own; a
// misread question's own entry stands out. Chosen from the figures that
// `make bench` prints (near_match_bench), on a generated quiz bank and a
// bank of real text, with lines read by a real OCR engine.
#pragma once

#include <cstddef>
#include <vector>

#include "bank/near_ranking.h"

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
