#include "near/bigram_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bank/question_bank.h"
#include "bankgen/bank_generator.h"
#include "base/text.h"
#include "near/comparable_form.h"

namespace yz {
namespace {

// The index built in parts, one thread a part, is the one built whole: the
// same holdings and the same candidates, whatever the parts (more parts than
// entries, and an empty bank, too).
TEST(BigramIndexTest, PartsBuildTheSameIndex) {
  for (const std::string& text : {GenerateBankText(3000), GenerateBankText(3), std::string()}) {
    const auto bank = BankSnapshot::FromPlainText(text);
    const BigramIndex whole(*bank, 1);
    std::vector<std::string> queries;
    for (size_t e = 0; e < bank->size(); e += 97) {
      queries.push_back(std::string(CutOnCharacter(bank->HalfWidthEntry(e), 24)));
    }
    for (size_t parts : {2, 3, 5}) {
      const BigramIndex split(*bank, parts);
      EXPECT_EQ(split.MemoryBytes(), whole.MemoryBytes()) << parts;
      for (size_t u = 0; u < 0x10000; ++u) {
        const auto unit = static_cast<ComparableUnit>(u);
        ASSERT_EQ(split.CharacterHolding(unit), whole.CharacterHolding(unit)) << parts << " parts, unit " << u;
      }
      for (const std::string& query : queries) {
        const std::vector<ComparableUnit> units = ComparableUnits(query);
        for (size_t i = 0; i + 1 < units.size(); ++i) {
          ASSERT_EQ(split.BigramHolding(units[i], units[i + 1]), whole.BigramHolding(units[i], units[i + 1]));
        }
        EXPECT_EQ(split.Candidates(units, 64, {}), whole.Candidates(units, 64, {})) << parts << " parts";
      }
    }
  }
}

}  // namespace
}  // namespace yz
