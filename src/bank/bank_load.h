// What loading the bank file found, and the line the result box shows for it
// while both search boxes are empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yz {

// The bank file as the player names it, beside the exe.
inline constexpr std::string_view kBankFileName = "\xBF\xE2\\tk.txt";  // 库\tk.txt

enum class BankFileState {
  kLoaded,
  kMissing,     // no file at the path
  kUnreadable,  // a file that cannot be read, or is no bank
};

struct BankLoad {
  BankFileState state = BankFileState::kMissing;
  std::string version{};  // the file's "版本：" field, GBK; may be empty
  size_t entries = 0;
  // Why a file that was read is no bank, as the acceptance check of
  // downloads words it (BankFileProblem); empty when it could not be read.
  std::string notABank{};
  // The load's ticket (QuestionBank::BeginLoad), and whether its bank was
  // published: an older load that lost to a newer one says nothing.
  std::uint64_t ticket = 0;
  bool published = false;
};

// "题库 2026.12.1，共 120 题", "找不到题库：库\tk.txt" or "题库无法读取：库\tk.txt".
std::string BankLoadLine(const BankLoad& load);
// The line's tool tip: where the tool looked, or why the file cannot be
// used; empty for a loaded bank.
std::string BankLoadDetail(const BankLoad& load, std::string_view path);

}  // namespace yz
