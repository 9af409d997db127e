// What loading the bank file finds, and the line and tool tip the result box
// shows for it.
#include "bank/bank_load.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bank/bank_file.h"
#include "bank/question_bank.h"
#include "base/codepage.h"
#include "base/files.h"
#include "support/player_text.h"

namespace yz {
namespace {

TEST(BankLoadTest, LineAndToolTip) {
  const std::string path = "D:\\游戏\\库\\tk.txt";
  struct Case {
    BankLoad load;
    std::string line, detail;
  } cases[] = {
      {{.state = BankFileState::kLoaded, .version = "2026.12.1", .entries = 120}, "题库 2026.12.1，共 120 题", ""},
      {{.state = BankFileState::kLoaded, .version = "", .entries = 1}, "题库，共 1 题", ""},
      {{.state = BankFileState::kMissing}, "找不到题库：库\\tk.txt",
       "没有找到D:\\游戏\\库\\tk.txt。题库 tk.txt 应放在程序旁边的“库”文件夹里。"},
      {{.state = BankFileState::kUnreadable}, "题库无法读取：库\\tk.txt",
       "打不开D:\\游戏\\库\\tk.txt：文件可能正被别的程序占用，或没有读取权限。"},
      {{.state = BankFileState::kUnreadable, .notABank = "文件是空的"}, "题库无法读取：库\\tk.txt",
       "D:\\游戏\\库\\tk.txt不是完整的题库，可能没有下载完或已损坏（文件是空的）。"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BankLoadLine(c.load), c.line) << "version: " << c.load.version;
    EXPECT_EQ(BankLoadDetail(c.load, path), c.detail) << "line: " << c.line;
  }
}

class LoadQuestionBankTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own folder under the run directory, named after the test. It is built as
    // a GBK string with backslashes, like the paths the loader is given.
    folder_ = RunDirectory() + "\\载入测试_" + testing::UnitTest::GetInstance()->current_test_info()->name();
    // Removing first means leftovers from a run that never reached TearDown cannot change what the
    // cases find.
    std::filesystem::remove_all(Native(folder_));
    std::filesystem::create_directories(Native(folder_));
  }
  void TearDown() override { std::filesystem::remove_all(Native(folder_)); }

  // Converts through UTF-16 so the Chinese folder name reaches the file system intact. Off
  // Windows, backslashes are not separators, so they become slashes.
  static std::filesystem::path Native(const std::string& gbk) {
    std::u16string wide = ToUtf16(gbk, CodePage::kGbk);
#ifndef _WIN32
    for (char16_t& c : wide) {
      if (c == u'\\') c = u'/';
    }
#endif
    return std::filesystem::path(wide);
  }

  std::string folder_;
};

// Each kind of file: what the load says, and what the published bank holds.
TEST_F(LoadQuestionBankTest, SaysWhatItFound) {
  // The good bank has three '#'-separated entries. cut.txt keeps only its first half, so it is a
  // truncated bank.
  const std::string good = EncodeBankFile("问题一？答案：甲#问题二？答案：乙#问题三？答案：丙", "2026.12.1");
  ASSERT_TRUE(WriteWholeFile(folder_ + "\\good.txt", good));
  ASSERT_TRUE(WriteWholeFile(folder_ + "\\cut.txt", good.substr(0, good.size() / 2)));
  ASSERT_TRUE(WriteWholeFile(folder_ + "\\page.txt", "<html><body>404 Not Found</body></html>"));
  ASSERT_TRUE(WriteWholeFile(folder_ + "\\empty.txt", ""));
  ASSERT_TRUE(WriteWholeFile(folder_ + "\\stray.txt", "版本：1#tk：" + ScrambleBank("甲#乙", kBankKey) + ",ZZ#"));
  // A directory carrying a file's name. It must come back kUnreadable without any acceptance-check
  // words.
  std::filesystem::create_directories(Native(folder_ + "\\folder.txt"));
  struct Case {
    std::string name;
    BankFileState state;
    std::string version;
    size_t entries;
    bool saysWhyNot;  // the acceptance check's words
  } cases[] = {
      {"good.txt", BankFileState::kLoaded, "2026.12.1", 3, false},
      {"missing.txt", BankFileState::kMissing, "", 0, false},
      {"no folder\\tk.txt", BankFileState::kMissing, "", 0, false},
      {"cut.txt", BankFileState::kUnreadable, "", 0, true},
      {"page.txt", BankFileState::kUnreadable, "", 0, true},
      {"empty.txt", BankFileState::kUnreadable, "", 0, true},
      {"folder.txt", BankFileState::kUnreadable, "", 0, false},
      // A stray item spoils a character, not the bank: it loads, as it always did.
      {"stray.txt", BankFileState::kLoaded, "1", 2, false},
  };
  for (const Case& c : cases) {
    QuestionBank bank;
    // A good bank first: a file that is no bank must not leave it searchable.
    LoadQuestionBank(bank, folder_ + "\\good.txt");
    const BankLoad load = LoadQuestionBank(bank, folder_ + "\\" + c.name);
    EXPECT_EQ(load.state, c.state) << c.name;
    EXPECT_EQ(load.version, c.version) << c.name;
    EXPECT_EQ(load.entries, c.entries) << c.name;
    // Only files that were read but rejected (cut, page, empty) carry words in notABank. Missing
    // files and the directory leave it empty.
    EXPECT_EQ(!load.notABank.empty(), c.saysWhyNot) << c.name << ": " << load.notABank;
    // The tool tip is Chinese but for the file's path.
    if (c.state == BankFileState::kUnreadable) {
      const std::string path = folder_ + "\\" + c.name;
      std::string detail = BankLoadDetail(load, path);
      ASSERT_TRUE(detail.find(path) != std::string::npos) << c.name << ": " << detail;
      // The path is cut out because its own Latin letters (good.txt, folder.txt) would otherwise
      // fail the check.
      detail.erase(detail.find(path), path.size());
      EXPECT_FALSE(test::HoldsLatinLetter(detail)) << c.name << ": " << detail;
    }
    // Every case publishes, failures included, so the bank size equals c.entries. A failed load
    // therefore replaces the good bank loaded above with an empty one.
    EXPECT_TRUE(load.published) << c.name;
    EXPECT_EQ(bank.Snapshot()->size(), c.entries) << c.name;
  }
}

}  // namespace
}  // namespace yz
