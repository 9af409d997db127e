// The sample bank (data/sample/bank.txt, copied beside the test programs), as
// the tool holds it, and finding its entries by what they say.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "bank/question_bank.h"
#include "base/codepage.h"
#include "base/files.h"

namespace yz::test {

inline std::shared_ptr<const BankSnapshot> SampleBank() {
  const std::string plain = Utf8ToGbk(ReadWholeFile(RunDirectory() + "/sample/bank.txt"));
  EXPECT_FALSE(plain.empty());
  return BankSnapshot::FromPlainText(plain);
}

// The entry whose text holds the piece.
inline size_t EntryHolding(const BankSnapshot& bank, std::string_view piece) {
  for (size_t i = 0; i < bank.size(); ++i) {
    if (bank.Entry(i).find(piece) != std::string_view::npos) return i;
  }
  ADD_FAILURE() << "no entry holds " << GbkToUtf8(piece);
  return SIZE_MAX;
}

}  // namespace yz::test
