// Which ranked near matches are shown: the alike ones, and the best one
// when it leads every other clearly.
#include "bank/near_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace yz {
namespace {

using Entries = std::vector<size_t>;

// Keeps only the entry indices, in the order ShownNearMatches returns them.
Entries Shown(std::vector<NearMatch> ranked) {
  Entries entries;
  for (const NearMatch& m : ShownNearMatches(std::move(ranked))) entries.push_back(m.entry);
  return entries;
}

TEST(NearRuleTest, Table) {
  struct Case {
    const char* name;
    std::vector<NearMatch> ranked;  // best first: entry, similarity, evidence
    Entries shown;
  } cases[] = {
      {"nothing ranked", {}, {}},
      {"alike entries all show", {{4, 0.95, 30}, {7, 0.9, 29}, {2, 0.5, 10}}, {4, 7}},
      {"the best alone leads by enough", {{3, 0.6, 20}, {5, 0.4, 14.9}}, {3}},
      {"the best alone, with no other", {{3, 0.6, 20}}, {3}},
      {"a lead just short", {{3, 0.6, 20}, {5, 0.4, 15.1}}, {}},
      {"leading but not alike enough", {{3, 0.5, 20}, {5, 0.1, 2}}, {}},
      {"the leader and an alike entry", {{3, 0.9, 40}, {5, 0.86, 30}}, {3, 5}},
      {"two close ties show nothing below alike", {{3, 0.8, 20}, {5, 0.8, 20}}, {}},
  };
  // From the table: a leader shows alone when its evidence clearly beats the next one (20 over
  // 14.9 shows, 20 over 15.1 does not) and its similarity is 0.6 rather than 0.5. Entries at 0.86
  // and above show together as alike.
  for (const Case& c : cases) EXPECT_EQ(Shown(c.ranked), c.shown) << c.name;
}

TEST(NearRuleTest, TheThresholdsCanBeVaried) {
  const std::vector<NearMatch> ranked = {{3, 0.7, 20}, {5, 0.7, 19}};
  EXPECT_EQ(ShownNearMatches(ranked).size(), 0u);
  // Both entries sit at 0.7 with evidence 20 and 19. The defaults show neither, an alike threshold
  // of 0.7 shows both, and a lead of 1.0 lets 20 over 19 lead alone.
  EXPECT_EQ(ShownNearMatches(ranked, {.alike = 0.7}).size(), 2u);
  EXPECT_EQ(ShownNearMatches(ranked, {.lead = 1.0}).size(), 1u);
}

}  // namespace
}  // namespace yz
