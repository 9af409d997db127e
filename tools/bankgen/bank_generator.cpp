/*
 * Makes synthetic bank text for benchmarks. GenerateBankText draws GB2312 level-1 ideographs from
 * a seeded mt19937, so the same count and seed give the same text. Each entry is a question of 14
 * to 21 ideographs, sometimes with full-width forms, then one of the question endings, " 答案：" and
 * a number or 2 to 5 ideographs, ended by CR LF, with "#" between entries. GeneratedBankFile
 * encodes that text as a bank file in the run directory and reuses it afterwards.
 */
#include "bankgen/bank_generator.h"

#include <random>

#include "bank/bank_file.h"
#include "base/files.h"

namespace yz {

std::string GenerateBankText(size_t entries, unsigned seed) {
  std::mt19937 random(seed);
  auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
  // Level-1 ideographs weighted toward the first rows, as common characters are.
  auto ideograph = [&] {
    // Taking the smaller of two draws skews rows toward the first ones. The chance of offset 0 is
    // 1 − (39/40)² = 79/1600, against 1/1600 for offset 39.
    const int row = 0xB0 + static_cast<int>(std::min(pick(40), pick(40)));
    return std::string{char(row), char(0xA1 + pick(94))};
  };
  const char* endings[] = {"？", "是什么？", "有几个？", "是哪一年？", "读作什么？"};
  const char* fullWidth[] = {"１２", "ＡＢ", "３６５", "Ｈ２Ｏ", "ＤＮＡ"};
  std::string text;
  text.reserve(entries * 64);
  for (size_t e = 0; e < entries; ++e) {
    if (e) text += '#';
    for (size_t n = 14 + pick(8); n > 0; --n) text += ideograph();
    if (pick(20) == 0) text += fullWidth[pick(5)];  // one entry in twenty has full-width forms
    text += endings[pick(5)];
    text += " 答案：";
    if (pick(4) == 0) {
      text += std::to_string(pick(2000));
    } else {
      for (size_t n = 2 + pick(4); n > 0; --n) text += ideograph();
    }
    text += "\r\n";
  }
  return text;
}

std::string GeneratedBankFile(size_t entries) {
  const std::string path = RunDirectory() + "/tk-" + std::to_string(entries) + ".txt";
  // The file is written only when reading it gives nothing, so one left by an earlier run with the
  // same count is reused as it is.
  if (ReadWholeFile(path).empty()) {
    WriteWholeFile(path, EncodeBankFile(GenerateBankText(entries), "bench"));
  }
  return path;
}

}  // namespace yz
