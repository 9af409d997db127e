// Which ranked near matches are shown: the alike ones, and the best one
// when it leads every other clearly.
#include "near/near_rule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace yz {
namespace {

using Entries = std::vector<size_t>;

Entries Shown(std::vector<NearMatch> ranked) {
  Entries entries;
  for (const NearMatch& m : ShownNearMatches(std::move(ranked))) entries.push_back(m.entry);
  return entries;
}

// A near match with one character read as another, as most are.
NearMatch M(size_t entry, double similarity, double evidence) {
  return {.entry = entry, .similarity = similarity, .evidence = evidence, .misreads = 1, .edits = 1};
}

// The same with `added` characters added or lost and none read as another.
NearMatch Whole(NearMatch m, size_t added) {
  m.misreads = 0;
  m.edits = added;
  return m;
}

TEST(NearRuleTest, Table) {
  NearMatch repeat = M(8, 0.7, 20), otherNumber = M(3, 0.9, 30), stretch = M(3, 0.7, kNearMatchClearLead - 1);
  repeat.sameWords = true;
  otherNumber.numbersDiffer = true;
  stretch.longestMiss = kNearMatchLongestMiss + 1;
  NearMatch stretchAllowed = stretch;
  stretchAllowed.longestMiss = kNearMatchLongestMiss;
  // A clear lead allows a longer stretch, up to its own limit.
  NearMatch clearStretch = M(3, 0.7, kNearMatchClearLead + 1);
  clearStretch.longestMiss = kNearMatchClearLongestMiss;
  // An entry whose answer is among the options read gains kNearMatchOptionEvidence.
  const auto answering = [](NearMatch m) {
    m.answersOption = true;
    return m;
  };
  NearMatch sameAnswer = M(8, 0.6, 19.5);
  sameAnswer.sameAnswer = true;
  // A best one word away from the query (NearMatch::otherWords): another
  // question however far it leads, alike or not.
  NearMatch twin = M(3, 0.95, 60);
  twin.otherWords = 1;
  NearMatch tooLongEvenForAClearLead = M(3, 0.7, 100);
  tooLongEvenForAClearLead.longestMiss = kNearMatchClearLongestMiss + 1;
  struct Case {
    const char* name;
    std::vector<NearMatch> ranked;  // best first
    Entries shown;
  } cases[] = {
      {"nothing ranked", {}, {}},
      {"alike entries all show", {M(4, 0.95, 30), M(7, 0.9, 29), M(2, 0.5, 10)}, {4, 7}},
      {"the best leads by enough (6.8 at 0.6)", {M(3, 0.6, 20), M(5, 0.4, 13.1)}, {3}},
      {"the best alone, with no other", {M(3, 0.6, 20)}, {3}},
      {"a lead just short", {M(3, 0.6, 20), M(5, 0.4, 13.3)}, {}},
      // The lead is over the rivals together: two as close as one leave
      // log 2 less.
      {"two rivals, each far enough alone", {M(3, 0.6, 20), M(5, 0.4, 13), M(6, 0.4, 13)}, {}},
      {"the lead asked falls as the best grows alike", {M(3, 0.8, 20), M(5, 0.5, 13.9)}, {3}},
      {"a lead that a less alike best lacks", {M(3, 0.5, 20), M(5, 0.3, 13.9)}, {}},
      {"leading but not alike enough", {M(3, 0.25, 20), M(5, 0.1, 2)}, {}},
      {"the leader and an alike entry", {M(3, 0.9, 40), M(5, 0.86, 30)}, {3, 5}},
      {"two close ties show nothing below alike", {M(3, 0.8, 20), M(5, 0.8, 20)}, {}},
      {"the same words again show with the best", {M(3, 0.7, 20), repeat, M(5, 0.5, 12)}, {3, 8}},
      {"an entry that answers as the best stands with it, and shows only the best",
       {M(3, 0.6, 20), sameAnswer, M(5, 0.4, 12.9)}, {3}},
      {"a number read as another never shows nor stands against",
       {otherNumber, M(5, 0.6, 20)}, {5}},
      {"a long stretch unexplained", {stretch}, {}},
      {"a stretch as long as allowed", {stretchAllowed}, {3}},
      {"a longer stretch with a clear lead", {clearStretch, M(5, 0.3, 0.5)}, {3}},
      {"a longer stretch whose lead is not clear", {clearStretch, M(5, 0.3, 2)}, {}},
      {"a stretch too long even for a clear lead", {tooLongEvenForAClearLead}, {}},
      {"a lead just short, the best's answer among the options", {answering(M(3, 0.6, 20)), M(5, 0.4, 13.3)}, {3}},
      {"a lead just short, the rival's answer among the options too",
       {answering(M(3, 0.6, 20)), answering(M(5, 0.4, 13.3))}, {}},
      {"a lead the rival's answer among the options takes away", {M(3, 0.6, 20), answering(M(5, 0.4, 12.9))}, {}},
      // A query that holds the entry's words whole, with one character
      // added or lost, asks kNearMatchWholeWordsRelief less (6.8 - 4 at 0.6).
      {"one character added, none read as another", {Whole(M(3, 0.6, 20), 1), M(5, 0.4, 16)}, {3}},
      {"the same lead with a character read as another", {M(3, 0.6, 20), M(5, 0.4, 16)}, {}},
      {"the same lead with two characters added", {Whole(M(3, 0.6, 20), 2), M(5, 0.4, 16)}, {}},
      {"another word, however alike and far ahead", {twin, M(5, 0.3, 2)}, {}},
      {"another word beside an alike entry of misreadings", {M(5, 0.95, 59), twin}, {5}},
      {"a clear lead below least", {[] { NearMatch m = M(3, 0.2, 40); m.longestMiss = 3; return m; }()}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.ranked), c.shown) << c.name;
}

TEST(NearRuleTest, TheLeadIsOverTheRivalsTogetherAndTheBanksLanguage) {
  EXPECT_NEAR(NearMatchLead({M(3, 0.6, 20), M(5, 0.4, 13)}), 7.0, 1e-3);
  EXPECT_NEAR(NearMatchLead({M(3, 0.6, 20), M(5, 0.4, 13), M(6, 0.4, 13)}), 7.0 - std::log(2.0), 1e-3);
  // Alone, the best leads by what it explains better than the bank's language.
  EXPECT_NEAR(NearMatchLead({M(3, 0.6, 5)}), 5.0, 1e-9);
  NearMatch otherNumber = M(3, 0.9, 30);
  otherNumber.numbersDiffer = true;
  EXPECT_NEAR(NearMatchLead({otherNumber, M(5, 0.6, 20)}), 20.0, 1e-6);
  EXPECT_EQ(NearMatchLead({}), 0.0);
}

TEST(NearRuleTest, TheThresholdsCanBeVaried) {
  const std::vector<NearMatch> ranked = {M(3, 0.7, 20), M(5, 0.7, 19)};
  EXPECT_EQ(ShownNearMatches(ranked).size(), 0u);
  EXPECT_EQ(ShownNearMatches(ranked, {.alike = 0.7}).size(), 2u);
  EXPECT_EQ(ShownNearMatches(ranked, {.lead = 0.5, .leadSlope = 0}).size(), 1u);
  NearMatch twin = M(3, 0.95, 60);
  twin.otherWords = 1;
  EXPECT_EQ(ShownNearMatches({twin}, {.otherWords = 1}).size(), 1u);
}

}  // namespace
}  // namespace yz
