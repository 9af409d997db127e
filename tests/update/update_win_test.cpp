// The bank download on its own, against local banks signed with the build
// tree's keys: its bounds, the backup across two updates, a bank another
// program holds, and that nothing but the announced, signed bank ever
// replaces the working bank. The window's offer and download are
// tests/app/bank_update_win_test.cpp's.
#include "update/update_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank_file.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/wide_win.h"
#include "support/bank_signing_win.h"
#include "support/server_test_win.h"
#include "support/temp_folder.h"

namespace yz {
namespace {

const std::string kOldPlain = "旧题库里的题目？ 答案：旧#长江发源于哪座山脉？ 答案：唐古拉山脉";
const std::string kNewPlain = "新题库独有的题目？ 答案：新#长江发源于哪座山脉？ 答案：唐古拉山脉";
const std::string kNewBank = EncodeBankFile(kNewPlain, "2026.12.2");

bool Exists(const std::string& gbkPath) { return std::filesystem::exists(std::filesystem::path(ToUtf16(gbkPath, CodePage::kGbk))); }

// DownloadBank on its own, for what the window cannot reach: its bounds, the
// backup across two updates, a bank another program holds.
class DownloadBankTest : public test::ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    ASSERT_TRUE(WriteWholeFile(bankPath_, oldBank_));
  }
  void TearDown() override { std::filesystem::remove_all(std::filesystem::path(ToUtf16(folder_, CodePage::kGbk))); }

  BankDownload Request(const std::string& bank, const std::string& version = "2026.12.2") {
    return {.announcement = {.version = version, .address = Url("/new.txt"), .signature = test::SignWithTestKey(bank)},
            .publicKeyPem = test::TestPublicKeyPem()};
  }

  std::string folder_ = test::NewTempFolder(L"下载测试");
  std::string bankPath_ = PathIn(folder_, "tk.txt");
  std::string oldBank_ = EncodeBankFile(kOldPlain, "2026.12.1");
};

TEST_F(DownloadBankTest, TheSizeCapAndTheDeadlineEndIt) {
  const std::string big = EncodeBankFile(std::string(20000, 'a'), "2026.12.2");
  struct Case {
    const char* name;
    test::TestRoute route;
    std::uint64_t largest;
    int deadlineMs;
    DownloadResult result;
  } cases[] = {
      {"larger than announced", {.path = "/new.txt", .body = big}, 10000, 60000, DownloadResult::kTooLarge},
      {"larger, no length", {.path = "/new.txt", .body = big, .contentLength = "none"}, 10000, 60000,
       DownloadResult::kTooLarge},
      {"larger, chunked", {.path = "/new.txt", .body = big, .chunked = true}, 10000, 60000, DownloadResult::kTooLarge},
      {"a trickle", {.path = "/new.txt", .body = big, .throttleBytes = 100, .throttleIntervalMs = 200}, kLargestBankFile,
       1500, DownloadResult::kTimedOut},
      {"a silent server", {.path = "/new.txt", .neverAnswer = true}, kLargestBankFile, 1500, DownloadResult::kTimedOut},
      {"silent after the headers", {.path = "/new.txt", .body = big, .throttleBytes = 10, .throttleIntervalMs = 60000},
       kLargestBankFile, 1500, DownloadResult::kTimedOut},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().SetRoute(c.route));
    BankDownload request = Request(big);
    request.largest = c.largest;
    request.deadlineMs = c.deadlineMs;
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ(DownloadBank(request, bankPath_), c.result) << c.name;
    // Bounded: no server holds it far past its deadline.
    EXPECT_LT(GetTickCount64() - start, 15000u) << c.name;
    EXPECT_EQ(ReadWholeFile(bankPath_), oldBank_) << c.name;
    EXPECT_FALSE(Exists(bankPath_ + ".download")) << c.name;
  }
  // Within both, the same bank is taken.
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = big}));
  BankDownload request = Request(big);
  request.largest = big.size();
  EXPECT_EQ(DownloadBank(request, bankPath_), DownloadResult::kReplaced);
}

TEST_F(DownloadBankTest, EachReplaceKeepsTheBankBeforeIt) {
  const std::string second = EncodeBankFile(kNewPlain + "#第三题？ 答案：丙", "2026.12.3");
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank}));
  EXPECT_EQ(DownloadBank(Request(kNewBank), bankPath_), DownloadResult::kReplaced);
  EXPECT_EQ(ReadWholeFile(bankPath_ + ".bak"), oldBank_);
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = second}));
  EXPECT_EQ(DownloadBank(Request(second, "2026.12.3"), bankPath_), DownloadResult::kReplaced);
  EXPECT_EQ(ReadWholeFile(bankPath_), second);
  EXPECT_EQ(ReadWholeFile(bankPath_ + ".bak"), kNewBank);
}

TEST_F(DownloadBankTest, ABankThatDoesNotLoadComesBackFromTheBackup) {
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank}));
  std::vector<std::string> loaded;
  BankDownload request = Request(kNewBank);
  request.loadBank = [&](std::optional<std::string_view> verifiedBytes) {
    loaded.push_back(verifiedBytes ? "verified " + std::string(*verifiedBytes) : "file " + ReadWholeFile(bankPath_));
    return loaded.size() > 1;
  };
  EXPECT_EQ(DownloadBank(request, bankPath_), DownloadResult::kRestored);
  EXPECT_EQ(loaded, (std::vector<std::string>{"verified " + kNewBank, "file " + oldBank_}));
  EXPECT_EQ(ReadWholeFile(bankPath_), oldBank_);
  EXPECT_FALSE(Exists(bankPath_ + ".download"));
}

// What takes the bank's place, and what loads, is what was verified: from
// its check until it is in place the download is held open, shared for
// reading alone, and moved by that handle.
TEST_F(DownloadBankTest, NobodyChangesTheDownloadBetweenItsCheckAndItsPlace) {
  const std::wstring part = std::filesystem::path(ToUtf16(bankPath_ + ".download", CodePage::kGbk)).wstring();
  const std::wstring aside = part + L".aside";
  struct Case {
    const char* name;
    std::function<bool()> tamper;  // true when it changed the file
  } cases[] = {
      {"write into it",
       [&] {
         const HANDLE file = CreateFileW(part.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
         if (file == INVALID_HANDLE_VALUE) return false;
         DWORD written = 0;
         const bool wrote = WriteFile(file, "x", 1, &written, nullptr) && written == 1;
         CloseHandle(file);
         return wrote;
       }},
      {"put another file in its place",
       [&] {
         if (!MoveFileExW(part.c_str(), aside.c_str(), 0)) return false;
         return WriteWholeFile(GbkFromWide(part), oldBank_);
       }},
      {"delete it", [&] { return DeleteFileW(part.c_str()) != FALSE; }},
  };
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank}));
  for (const Case& c : cases) {
    for (const ReplaceStep when : {ReplaceStep::kChecked, ReplaceStep::kBankMovedAside}) {
      ASSERT_TRUE(WriteWholeFile(bankPath_, oldBank_));
      std::vector<std::string> loaded;
      bool tampered = false;
      BankDownload request = Request(kNewBank);
      request.onStep = [&](ReplaceStep step) {
        if (step == when) tampered = c.tamper();
      };
      request.loadBank = [&](std::optional<std::string_view> verifiedBytes) {
        loaded.push_back(verifiedBytes ? std::string(*verifiedBytes) : "the file");
        return true;
      };
      const int step = static_cast<int>(when);
      EXPECT_EQ(DownloadBank(request, bankPath_), DownloadResult::kReplaced) << c.name << ", step " << step;
      EXPECT_FALSE(tampered) << c.name << ", step " << step;
      EXPECT_EQ(ReadWholeFile(bankPath_), kNewBank) << c.name << ", step " << step;
      EXPECT_EQ(loaded, std::vector<std::string>{kNewBank}) << c.name << ", step " << step;
      DeleteFileW(aside.c_str());
    }
  }
}

// When the download cannot take the bank's place and the old bank, already
// moved aside, cannot come back either, the label's tip says where it is,
// never that the bank is unchanged.
TEST_F(DownloadBankTest, AnOldBankThatCannotComeBackIsSaidToBeInTheBackup) {
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank}));
  const std::filesystem::path bank(ToUtf16(bankPath_, CodePage::kGbk));
  BankDownload request = Request(kNewBank);
  // A folder of the bank's name: neither file can take it.
  request.onStep = [&](ReplaceStep step) {
    if (step == ReplaceStep::kBankMovedAside) std::filesystem::create_directory(bank);
  };
  const DownloadResult result = DownloadBank(request, bankPath_);
  EXPECT_EQ(result, DownloadResult::kNotPutBack);
  EXPECT_EQ(ReadWholeFile(bankPath_ + ".bak"), oldBank_);
  EXPECT_FALSE(Exists(bankPath_ + ".download"));
  const std::string detail = DownloadFailureDetail(result);
  EXPECT_NE(detail.find("原题库也未能放回"), std::string::npos) << detail;
  EXPECT_NE(detail.find("tk.txt.bak"), std::string::npos) << detail;
  EXPECT_EQ(detail.find("原题库未改动"), std::string::npos) << detail;
  std::filesystem::remove(bank);
}

TEST_F(DownloadBankTest, ABankAnotherProgramHoldsStaysAsItWas) {
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank}));
  // Opened without FILE_SHARE_DELETE, as an editor might hold it.
  const HANDLE held = CreateFileW(std::filesystem::path(ToUtf16(bankPath_, CodePage::kGbk)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(DownloadBank(Request(kNewBank), bankPath_), DownloadResult::kNotReplaceable);
  CloseHandle(held);
  EXPECT_EQ(ReadWholeFile(bankPath_), oldBank_);
  EXPECT_FALSE(Exists(bankPath_ + ".download"));
}

}  // namespace
}  // namespace yz
