// Decoding any bytes as a bank file, then searching it: no crash, and every
// result is an entry of the bank, listed once, in order, within the limit;
// the text taken in two parts gives the bank taken whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "bank/bank_file.h"
#include "bank/question_bank.h"
#include "bank/search.h"
#include "fuzz_check.h"

using yz::fuzz::Check;

// Input: the query's length in the first byte, the query, then the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const yz::fuzz::SplitInput split(data, size, 8);
  const std::string_view query = split.head, file = split.rest;

  const std::string plain = yz::DecodeBankFile(file);
  Check(plain.find('\0') == std::string::npos);
  yz::BankFileVersion(file);
  const auto bank = yz::BankSnapshot::FromPlainText(plain);
  for (int round = 0; round < 2; ++round) {  // the second sees the conversions of the first
    const auto result = yz::SearchBank(*bank, query);
    Check(result.has_value());
    Check(result->text.size() <= yz::kResultLimit);
    for (size_t i = 0; i < result->entries.size(); ++i) {
      Check(result->entries[i] < bank->size());
      Check(i == 0 || result->entries[i - 1] < result->entries[i]);
    }
  }
  // Taken in two parts side by side, the text gives the same entries.
  const auto halves = yz::BankSnapshot::FromPlainText(plain, 2);
  Check(halves->size() == bank->size());
  for (size_t i = 0; i < bank->size(); ++i) {
    Check(halves->Entry(i) == bank->Entry(i) && halves->Key(i) == bank->Key(i));
  }
  // A bank packed from the plain text gives it back.
  Check(yz::DecodeBankFile(yz::EncodeBankFile(plain, "v")) == plain);
  return 0;
}
