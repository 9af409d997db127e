// Which ranked near matches are shown. An entry at least kNearMatchAlike
// alike is shown; so is the best one when it is at least kNearMatchLeast
// alike and explains the query better than every other entry by
// kNearMatchLead nats (e^5, about 150 times as likely). A question not in the
// bank often comes as close to some entries that share its stem and a common
// word as a misread question comes to its own, but then as close to several
// of them; a misread question's own entry stands out. Chosen from the figures
// that `make bench` prints (near_match_bench): the share of questions not in
// the bank that show something against the share of misread questions whose
// entry is shown first, for each choice.
#pragma once

#include <vector>

#include "bank/near_ranking.h"

namespace yz {

inline constexpr double kNearMatchAlike = 0.85;
inline constexpr double kNearMatchLeast = 0.55;
inline constexpr double kNearMatchLead = 5.0;

// The rule's values, which the benchmark varies to show how they were chosen.
struct NearMatchRule {
  double alike = kNearMatchAlike;
  double least = kNearMatchLeast;
  double lead = kNearMatchLead;
};

// The ranked matches (best first) that the rule shows, best first.
std::vector<NearMatch> ShownNearMatches(std::vector<NearMatch> ranked, const NearMatchRule& rule = {});

}  // namespace yz
