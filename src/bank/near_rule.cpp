/*
 * Filters ranked near matches: entries alike enough stay, and the best also stays when it leads
 * the runner-up clearly.
 */
#include "bank/near_rule.h"

namespace yz {

std::vector<NearMatch> ShownNearMatches(std::vector<NearMatch> ranked, const NearMatchRule& rule) {
  if (ranked.empty()) return ranked;
  const NearMatch best = ranked.front();
  const double next = ranked.size() > 1 ? ranked[1].evidence : 0.0;
  // With one match ranked, the lead is measured against zero evidence.
  const bool bestLeads = best.similarity >= rule.least && best.evidence - next >= rule.lead;
  std::erase_if(ranked, [&](const NearMatch& m) {
    return m.similarity < rule.alike && !(bestLeads && m.entry == best.entry);
  });
  return ranked;
}

}  // namespace yz
