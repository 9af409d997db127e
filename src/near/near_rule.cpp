#include "near/near_rule.h"

#include <algorithm>
#include <cmath>

namespace yz {

namespace {

// Whether the entry holds the best's words, and so counts and shows with it.
bool WithBest(const NearMatch& m, const NearMatch& best) { return m.entry == best.entry || m.sameWords; }

}  // namespace

double NearMatchLead(const std::vector<NearMatch>& ranked, const NearMatchRule& rule) {
  const auto readsNoOtherNumber = [](const NearMatch& m) { return !m.numbersDiffer; };
  const auto first = std::find_if(ranked.begin(), ranked.end(), readsNoOtherNumber);
  if (first == ranked.end()) return 0;
  const NearMatch& best = *first;
  const auto evidence = [&](const NearMatch& m) { return m.evidence + (m.answersOption ? rule.optionEvidence : 0); };
  // Entries that answer as the best does stand with it too, but show only
  // when they hold its words: the best shows their answer. The lead is
  // over the rest together, and over the bank's own language (evidence 0:
  // a line no entry explains better): a query that comes as close to
  // several entries of other words is less likely the best's than one
  // that comes that close to one.
  double others = std::exp(-evidence(best));  // their likelihood, as a share of the best's
  for (const NearMatch& m : ranked) {
    if (readsNoOtherNumber(m) && !WithBest(m, best) && !m.sameAnswer) {
      others += std::exp(evidence(m) - evidence(best));
    }
  }
  return -std::log(others);
}

std::vector<NearMatch> ShownNearMatches(std::vector<NearMatch> ranked, const NearMatchRule& rule) {
  // An entry that reads a number of the query as another is never shown,
  // nor does it stand against the others.
  std::erase_if(ranked, [](const NearMatch& m) { return m.numbersDiffer; });
  if (ranked.empty()) return ranked;
  // The best leads over the entries whose words differ from its own; those
  // that hold its words count with it, and show with it.
  const NearMatch best = ranked.front();
  const double lead = NearMatchLead(ranked, rule);
  const bool bestLeads =
      best.similarity >= rule.least && best.otherWords <= rule.otherWords &&
      ((best.longestMiss <= rule.longestMiss && lead >= rule.LeadAsked(best)) ||
       (best.longestMiss <= rule.clearLongestMiss && lead >= rule.clearLead));
  std::erase_if(ranked, [&](const NearMatch& m) {
    const bool alike =
        m.similarity >= rule.alike && m.longestMiss <= rule.longestMiss && m.otherWords <= rule.otherWords;
    return !alike && !(bestLeads && WithBest(m, best));
  });
  return ranked;
}

}  // namespace yz
