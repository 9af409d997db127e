/*
 * Turns a BankLoad into the result box's status line and its tool tip, one case for each
 * BankFileState; a state outside the enum falls through to empty text in both.
 */
#include "bank/bank_load.h"

namespace yz {

std::string BankLoadLine(const BankLoad& load) {
  switch (load.state) {
    case BankFileState::kLoaded: {
      std::string line = "题库";
      // An empty version is left out, so a loaded bank of 120 entries without one reads "题库，共 120
      // 题".
      if (!load.version.empty()) line.append(" ").append(load.version);
      return line.append("，共 ").append(std::to_string(load.entries)).append(" 题");
    }
    case BankFileState::kMissing: return "找不到题库：" + std::string(kBankFileName);
    case BankFileState::kUnreadable: return "题库无法读取：" + std::string(kBankFileName);
  }
  return {};
}

std::string BankLoadDetail(const BankLoad& load, std::string_view path) {
  switch (load.state) {
    case BankFileState::kLoaded: return {};
    case BankFileState::kMissing:
      return "没有找到" + std::string(path) + "。题库 tk.txt 应放在程序旁边的“库”文件夹里。";
    case BankFileState::kUnreadable:
      // An empty notABank means the file was never read, so the cause given is the file itself;
      // otherwise the acceptance check's reason is quoted in brackets.
      if (load.notABank.empty()) return "打不开" + std::string(path) + "：文件可能正被别的程序占用，或没有读取权限。";
      return std::string(path) + "不是完整的题库，可能没有下载完或已损坏（" + load.notABank + "）。";
  }
  return {};
}

}  // namespace yz
