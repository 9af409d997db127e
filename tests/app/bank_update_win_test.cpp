// The version check and the bank download in the main window, against a
// local page and local banks signed with the build tree's keys: which offer
// shows, what a download changes, and that no download that is not the
// announced, signed bank ever touches the working bank. DownloadBank on its
// own is tests/update/update_win_test.cpp's.
#include "update/update_win.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <commctrl.h>

#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/main_window_win.h"
#include "bank/bank_file.h"
#include "base/base64.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/wide_win.h"
#include "support/bank_signing_win.h"
#include "support/desktop_win.h"
#include "support/main_window_fixture_win.h"
#include "support/server_test_win.h"

namespace yz {
namespace {

using test::WaitFor;

constexpr char kPagePath[] = "/thread-10870471-1-1.html";
const std::string kOldPlain = "旧题库里的题目？ 答案：旧#长江发源于哪座山脉？ 答案：唐古拉山脉";
const std::string kNewPlain = "新题库独有的题目？ 答案：新#长江发源于哪座山脉？ 答案：唐古拉山脉";
const std::string kNewBank = EncodeBankFile(kNewPlain, "2026.12.2");

bool Exists(const std::string& gbkPath) { return std::filesystem::exists(std::filesystem::path(ToUtf16(gbkPath, CodePage::kGbk))); }

// The page's lines for a bank, as `tkbank announce` prints them.
std::string PageFor(const std::string& version, const std::string& address, const std::string& signedBank,
                    const std::string& pair = "trusted") {
  return "<html><body><p>版本=" + version + "#</p><p>地址=" + address + "#</p><p>签名=" +
         EncodeBase64(test::SignWithTestKey(signedBank, pair)) + "#</p></body></html>";
}

class UpdateTest : public test::ServerTest {
 protected:
  static void SetUpTestSuite() {
    ServerTest::SetUpTestSuite();
    ui::Initialize();
  }
  void SetUp() override {
    ServerTest::SetUp();
    std::filesystem::create_directories(std::filesystem::path(ToUtf16(PathIn(folder_, "库"), CodePage::kGbk)));
    state_.runDirectory = folder_;
    state_.bankPath = PathIn(folder_, "库\\tk.txt");
    state_.announcementUrl = Url(kPagePath);
    state_.bankPublicKeyPem = test::TestPublicKeyPem();
    oldBank_ = EncodeBankFile(kOldPlain, "2026.12.1");
    ASSERT_TRUE(WriteWholeFile(state_.bankPath, oldBank_));
  }
  void TearDown() override {
    app_.reset();
    std::filesystem::remove_all(std::filesystem::path(ToUtf16(folder_, CodePage::kGbk)));
  }

  // The page, in UTF-8 as a forum serves it.
  static void Page(const std::string& gbk) {
    ASSERT_TRUE(server().SetRoute({.path = kPagePath, .body = GbkToUtf8(gbk)}));
  }
  // An announcement of the version, downloading /new.txt, signed for the bank.
  static void Announce(const std::string& version, const std::string& signedBank = kNewBank) {
    Page(PageFor(version, Url("/new.txt"), signedBank));
  }
  // Loads the window and waits for its version check to have ended.
  void Start() {
    ASSERT_TRUE(app_->Load(2));
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& request : server().Requests()) {
        if (request.target == kPagePath) return true;
      }
      return false;
    }));
    PauseProcessingEvents(200);
  }
  ui::Control& Label() { return window_["透明标签_版本"]; }
  int Downloads() {
    int n = 0;
    for (const auto& request : server().Requests()) n += request.target == "/new.txt";
    return n;
  }
  // The window's height as a window of the fixed frame with its client
  // area would have it: the frame the player resizes it by comes on top.
  int Height() {
    HWND hwnd = window_.window().hwnd();
    RECT client{}, frame{};
    GetClientRect(hwnd, &client);
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE) & ~WS_THICKFRAME), FALSE, 0);
    return client.bottom + (frame.bottom - frame.top);
  }
  int BarPosition() { return static_cast<int>(window_["进度条1"].Send(PBM_GETPOS)); }
  // Clicks the version label and waits for the download it starts, if any,
  // to have shown its outcome.
  void Click() {
    Label().Send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
    ASSERT_TRUE(WaitFor([&] { return !window_.downloading(); }, 30000));
  }
  // The entries the result box shows for the text.
  std::string Search(const std::string& text) {
    window_["编辑框_手动搜索"].SetText(text);
    PauseProcessingEvents(300);
    return window_["编辑框2"].Text();
  }
  std::string Backup() { return state_.bankPath + std::string(kBankBackupSuffix); }
  std::string Part() { return state_.bankPath + std::string(kBankDownloadSuffix); }

  std::string folder_ = test::NewTempFolder(L"更新测试");
  std::string oldBank_;
  std::optional<test::MainWindowFixture> app_{std::in_place};
  AppState& state_ = app_->state;
  MainWindow& window_ = app_->window;
};

TEST_F(UpdateTest, TheOfferFollowsTheVersionsAndTheSignature) {
  const std::string newAddress = Url("/new.txt");
  struct Case {
    const char* name;
    std::string local, page;
    const char* label;  // nullptr: hidden
  } cases[] = {
      {"equal", "2026.12.1", PageFor("2026.12.1", newAddress, kNewBank), "当前为最新版本"},
      {"newer announced", "1.2", PageFor("1.10", newAddress, kNewBank), "有新题库，点我更新"},
      {"newer by its last number", "2026.12.9", PageFor("2026.12.10", newAddress, kNewBank), "有新题库，点我更新"},
      {"no local version", "", PageFor("1.0", newAddress, kNewBank), "有新题库，点我更新"},
      // A page that was tampered with brings no older bank back, however
      // properly it was signed once.
      {"older announced", "1.2", PageFor("1.1", newAddress, kNewBank), "当前为最新版本"},
      {"older by its last number", "2026.12.10", PageFor("2026.12.9", newAddress, kNewBank), "当前为最新版本"},
      {"the same, written otherwise", "2026.12.1", PageFor("2026.12.01", newAddress, kNewBank), "当前为最新版本"},
      {"older, without a signature", "1.2", "<p>版本=1.1#</p><p>地址=" + newAddress + "#</p>", "当前为最新版本"},
      {"another version without a signature", "1.2", "<p>版本=1.3#</p><p>地址=" + newAddress + "#</p>", nullptr},
      {"another version with a broken signature", "1.2",
       "<p>版本=1.3#</p><p>地址=" + newAddress + "#</p><p>签名=c2lnbmF0dXJl#</p>", nullptr},
      {"equal, without a signature", "1.2", "<p>版本=1.2#</p><p>地址=" + newAddress + "#</p>", "当前为最新版本"},
      {"equal, with an address the tool does not download", "1.2", "<p>版本=1.2#</p><p>地址=file:///C:/tk.txt#</p>",
       "当前为最新版本"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().Reset());
    ASSERT_TRUE(WriteWholeFile(state_.bankPath, EncodeBankFile(kOldPlain, c.local)));
    Page(c.page);
    Start();
    EXPECT_EQ(Label().Visible(), c.label != nullptr) << c.name;
    if (c.label) {
      EXPECT_EQ(Label().Text(), c.label) << c.name;
    }
    window_.window().Destroy();
  }
}

TEST_F(UpdateTest, APageThatSaysNothingUsableShowsNothing) {
  struct Case {
    const char* name;
    std::string page;
  } cases[] = {
      {"no version", "<p>地址=http://127.0.0.1/new.txt#</p>"},
      {"no address", "<p>版本=2027.1.1#</p>"},
      {"not an http address", "<p>版本=2027.1.1#</p><p>地址=file:///C:/new.txt#</p>"},
      {"an error page", "<html>404</html>"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().Reset());
    Page(c.page);
    Start();
    EXPECT_FALSE(Label().Visible()) << c.name;
    window_.window().Destroy();
  }
  // Nobody answers at all.
  state_.announcementUrl = "http://127.0.0.1:" + std::to_string(test::TestServer::ClosedPort()) + kPagePath;
  window_.Load();
  PauseProcessingEvents(1500);
  EXPECT_FALSE(Label().Visible());
}

// Pages as forums serve them: percent-encoded markers, GBK, a stray byte
// that is no UTF-8, a long thread whose first post stands far down, a page
// that goes on slowly after its markers.
TEST_F(UpdateTest, PagesAsForumsServeThem) {
  std::string encoded;
  for (unsigned char c : GbkToUtf8(PageFor("2026.12.2", Url("/new.txt"), kNewBank))) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    encoded += hex;
  }
  const std::string page = GbkToUtf8(PageFor("2026.12.2", Url("/new.txt"), kNewBank));
  struct Case {
    const char* name;
    test::TestRoute route;
    bool offered;
  } cases[] = {
      {"percent-encoded", {.body = encoded}, true},
      {"GBK", {.body = PageFor("2026.12.2", Url("/new.txt"), kNewBank)}, true},
      {"a stray 0xFF", {.body = "<p>\xFF</p>" + page}, true},
      {"a long thread", {.body = page + std::string(300 * 1024, 'x')}, true},
      {"markers after 300 KB", {.body = std::string(300 * 1024, 'x') + page}, true},
      {"markers just within 2 MB", {.body = std::string(2 * 1024 * 1024 - page.size(), 'x') + page}, true},
      // The page is read up to 2 MB: markers further down are not seen.
      {"markers after 2 MB", {.body = std::string(2 * 1024 * 1024, 'x') + page}, false},
      // Read until the markers have come, not to its end 14 s later.
      {"a page that goes on slowly",
       {.body = page + std::string(2 * 1024 * 1024, 'x'), .throttleBytes = 16 * 1024, .throttleIntervalMs = 100}, true},
  };
  for (Case& c : cases) {
    ASSERT_TRUE(server().Reset());
    c.route.path = kPagePath;
    ASSERT_TRUE(server().SetRoute(c.route));
    Start();
    if (c.offered) {
      EXPECT_TRUE(WaitFor([&] { return Label().Visible(); }, 5000)) << c.name;
      EXPECT_EQ(Label().Text(), "有新题库，点我更新") << c.name;
    } else {
      PauseProcessingEvents(3000);
      EXPECT_FALSE(Label().Visible()) << c.name;
    }
    window_.window().Destroy();
  }
}

// A signed update from end to end: the page, the download, the check, the
// replace that keeps the old bank as "tk.txt.bak", the new bank searched.
TEST_F(UpdateTest, ASignedDownloadReplacesAndReloadsTheBank) {
  for (const char* length : {"auto", "none"}) {
    ASSERT_TRUE(server().Reset());
    ASSERT_TRUE(WriteWholeFile(state_.bankPath, oldBank_));
    Announce("2026.12.2");
    ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank, .contentLength = length}));
    Start();
    EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text() == "题库 2026.12.1，共 2 题"; })) << length;
    Click();
    EXPECT_EQ(Label().Text(), "当前为最新版本") << length;
    // The result box names the bank now loaded.
    EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text() == "题库 2026.12.2，共 2 题"; })) << length;
    // Nothing went wrong; the page is not the project's, so the tip names it.
    EXPECT_EQ(Label().ToolTip(), "公告页：" + Url(kPagePath)) << length;
    EXPECT_EQ(Height(), window_.window().Scale(418)) << length;
    EXPECT_EQ(ReadWholeFile(state_.bankPath), kNewBank) << length;
    EXPECT_EQ(ReadWholeFile(Backup()), oldBank_) << length;
    EXPECT_FALSE(Exists(Part())) << length;
    // With a length the bar climbs to the end; without one it has nothing to show.
    EXPECT_EQ(BarPosition(), std::string(length) == "auto" ? 1000 : 0) << length;
    window_["编辑框_手动搜索"].SetText("新题库独有");
    EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text().starts_with("新题库独有的题目"); })) << length;
    // A click on "当前为最新版本" asks for nothing.
    Click();
    EXPECT_EQ(Downloads(), 1) << length;
    window_.window().Destroy();
  }
}

TEST_F(UpdateTest, ABadDownloadLeavesTheOldBankByteForByte) {
  std::string tampered = kNewBank;
  const size_t digit = tampered.rfind(',') + 1;
  tampered[digit] = tampered[digit] == '0' ? '1' : '0';
  ASSERT_EQ(BankFileProblem(tampered), "");
  const std::string otherVersion = EncodeBankFile(kNewPlain, "2026.12.3");
  struct Case {
    const char* name;
    std::string page;
    test::TestRoute route;
    const char* why;  // in the tool tip
  } cases[] = {
      {"a tampered bank", PageFor("2026.12.2", Url("/new.txt"), kNewBank), {.path = "/new.txt", .body = tampered},
       "签名不符"},
      {"signed with another key", PageFor("2026.12.2", Url("/new.txt"), kNewBank, "other"),
       {.path = "/new.txt", .body = kNewBank}, "签名不符"},
      {"another version, signed", PageFor("2026.12.2", Url("/new.txt"), otherVersion),
       {.path = "/new.txt", .body = otherVersion}, "不是公告的版本"},
      {"404 with a body", PageFor("2026.12.2", Url("/new.txt"), kNewBank),
       {.path = "/new.txt", .status = "404 Not Found", .body = "<html>no such file</html>"}, "签名不符"},
      {"an HTML page, signed", PageFor("2026.12.2", Url("/new.txt"), "<html><body>登录后下载</body></html>"),
       {.path = "/new.txt", .body = "<html><body>登录后下载</body></html>"}, "不是题库"},
      {"a truncated bank", PageFor("2026.12.2", Url("/new.txt"), kNewBank),
       {.path = "/new.txt", .body = kNewBank.substr(0, kNewBank.size() / 2)}, "签名不符"},
      {"cut mid-way", PageFor("2026.12.2", Url("/new.txt"), kNewBank),
       {.path = "/new.txt", .body = kNewBank, .cutAfter = static_cast<long>(kNewBank.size() / 2)}, "原题库未改动"},
      {"no reply", PageFor("2026.12.2", Url("/new.txt"), kNewBank), {.path = "/new.txt", .closeWithoutReply = true},
       "下载失败"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().Reset());
    Page(c.page);
    ASSERT_TRUE(server().SetRoute(c.route));
    Start();
    Click();
    EXPECT_EQ(ReadWholeFile(state_.bankPath), oldBank_) << c.name;
    EXPECT_EQ(Label().Text(), "更新失败，点我重试") << c.name;
    EXPECT_NE(Label().ToolTip().find(c.why), std::string::npos) << c.name << ": " << Label().ToolTip();
    EXPECT_EQ(Height(), window_.window().Scale(452)) << c.name;
    EXPECT_FALSE(Exists(Part())) << c.name;
    EXPECT_FALSE(Exists(Backup())) << c.name;
    EXPECT_TRUE(Search("旧题库").starts_with("旧题库里的题目")) << c.name;
    // The offer stands: another click tries again.
    const int before = Downloads();
    Click();
    EXPECT_EQ(Downloads(), before + 1) << c.name;
    window_.window().Destroy();
  }
}

// A new bank that replaced the old one but does not load (or whose load
// throws) gives the old one back, and the label says so.
TEST_F(UpdateTest, ANewBankThatDoesNotLoadGivesBackTheOldOne) {
  for (const bool throws : {false, true}) {
    ASSERT_TRUE(server().Reset());
    ASSERT_TRUE(WriteWholeFile(state_.bankPath, oldBank_));
    Announce("2026.12.2");
    ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank}));
    Start();
    std::vector<std::string> loads;  // what each load was given
    window_.loadBank = [&](std::optional<std::string_view> verifiedBytes) {
      loads.push_back(verifiedBytes ? std::string(*verifiedBytes) : "the file");
      if (verifiedBytes) {
        if (throws) throw std::bad_alloc();
        return false;
      }
      return LoadQuestionBank(state_.bank, state_.bankPath).state == BankFileState::kLoaded;
    };
    Click();
    EXPECT_EQ(loads, (std::vector<std::string>{kNewBank, "the file"})) << throws;
    EXPECT_EQ(ReadWholeFile(state_.bankPath), oldBank_) << throws;
    EXPECT_EQ(Label().Text(), "更新失败，点我重试") << throws;
    EXPECT_EQ(Label().ToolTip(), "新题库无法载入，已恢复原题库\r\n公告页：" + Url(kPagePath)) << throws;
    EXPECT_FALSE(Exists(Part())) << throws;
    EXPECT_TRUE(Search("旧题库").starts_with("旧题库里的题目")) << throws;
    window_.window().Destroy();
  }
}

TEST_F(UpdateTest, ASecondClickDuringADownloadAsksForNothing) {
  Announce("2026.12.2");
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank, .throttleBytes = 64, .throttleIntervalMs = 100}));
  Start();
  // Both clicks wait in the queue; the second arrives while the first downloads.
  PostMessageW(Label().hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(Label().hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ASSERT_TRUE(WaitFor([&] { return Label().Text() == "当前为最新版本"; }, 30000));
  EXPECT_EQ(Downloads(), 1);
  EXPECT_EQ(ReadWholeFile(state_.bankPath), kNewBank);
}

// The window never waits for a download: the click returns at once, the
// window stays taller with the bar until the outcome comes from the worker.
TEST_F(UpdateTest, TheWindowDoesNotWaitForTheDownload) {
  Announce("2026.12.2");
  // About three seconds for the bank.
  const int pieces = static_cast<int>(kNewBank.size() / 16) + 1;
  ASSERT_TRUE(server().SetRoute(
      {.path = "/new.txt", .body = kNewBank, .throttleBytes = 16, .throttleIntervalMs = 3000 / pieces}));
  Start();
  const ULONGLONG start = GetTickCount64();
  Label().Send(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_LT(GetTickCount64() - start, 1000u);
  EXPECT_TRUE(window_.downloading());
  EXPECT_EQ(Height(), window_.window().Scale(452));
  EXPECT_EQ(Label().Text(), "有新题库，点我更新");
  ASSERT_TRUE(WaitFor([&] { return !window_.downloading(); }, 30000));
  EXPECT_GT(GetTickCount64() - start, 2000u);
  EXPECT_EQ(Label().Text(), "当前为最新版本");
  EXPECT_EQ(Height(), window_.window().Scale(418));
  EXPECT_EQ(BarPosition(), 1000);
  EXPECT_EQ(ReadWholeFile(state_.bankPath), kNewBank);
}

// An update cut between the two steps of its replace (a power cut, the
// window closed) left no bank and the backup: the next start puts it back
// before it loads the bank or reads its version, and says nothing of it.
TEST_F(UpdateTest, AStartAfterACutUpdatePutsTheBackupBack) {
  Announce("2026.12.2");
  struct Case {
    const char* name;
    const std::string* bank;  // nullptr: none
    const std::string* backup;
    const std::string* download;
    const std::string* bankAfter;
    const std::string* backupAfter;
    const char* line;  // the result box's line
    const char* label;
  } cases[] = {
      {"cut after the bank moved aside", nullptr, &oldBank_, &kNewBank, &oldBank_, nullptr, "题库 2026.12.1，共 2 题",
       "有新题库，点我更新"},
      {"a backup alone", nullptr, &oldBank_, nullptr, &oldBank_, nullptr, "题库 2026.12.1，共 2 题", "有新题库，点我更新"},
      {"an update that ended", &kNewBank, &oldBank_, nullptr, &kNewBank, &oldBank_, "题库 2026.12.2，共 2 题",
       "当前为最新版本"},
      {"neither", nullptr, nullptr, nullptr, nullptr, nullptr, "找不到题库：库\\tk.txt", nullptr},
  };
  for (const Case& c : cases) {
    for (const auto& [path, bytes] : {std::pair{state_.bankPath, c.bank}, std::pair{Backup(), c.backup},
                                      std::pair{Part(), c.download}}) {
      std::filesystem::remove(std::filesystem::path(ToUtf16(path, CodePage::kGbk)));
      if (bytes) {
        ASSERT_TRUE(WriteWholeFile(path, *bytes)) << c.name;
      }
    }
    window_.Load();
    EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text() == c.line; })) << c.name << ": "
                                                                              << window_["编辑框2"].Text();
    EXPECT_EQ(window_["编辑框2"].ToolTip(), c.bankAfter ? "" : BankLoadDetail({}, state_.bankPath)) << c.name;
    EXPECT_EQ(Exists(state_.bankPath), c.bankAfter != nullptr) << c.name;
    if (c.bankAfter) {
      EXPECT_EQ(ReadWholeFile(state_.bankPath), *c.bankAfter) << c.name;
    }
    EXPECT_EQ(Exists(Backup()), c.backupAfter != nullptr) << c.name;
    if (c.backupAfter) {
      EXPECT_EQ(ReadWholeFile(Backup()), *c.backupAfter) << c.name;
    }
    if (c.label) {
      EXPECT_TRUE(WaitFor([&] { return Label().Visible(); })) << c.name;
      EXPECT_EQ(Label().Text(), c.label) << c.name;
    }
    window_.window().Destroy();
  }
}

TEST_F(UpdateTest, AMissingFolderIsMade) {
  std::filesystem::remove_all(std::filesystem::path(ToUtf16(PathIn(folder_, "库"), CodePage::kGbk)));
  Announce("2026.12.2");
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank}));
  window_.Load();
  ASSERT_TRUE(WaitFor([&] { return Label().Visible(); }));
  Click();
  EXPECT_EQ(ReadWholeFile(state_.bankPath), kNewBank);
  EXPECT_EQ(Label().Text(), "当前为最新版本");
}

// The real program closed while it downloads keeps the bank it had.
TEST_F(UpdateTest, TheRealExeClosedMidDownloadKeepsItsBank) {
  namespace fs = std::filesystem;
  const fs::path folder(ToUtf16(folder_, CodePage::kGbk));
  fs::copy_file(fs::path(ToUtf16(RunDirectory(), CodePage::kGbk)) / L".." / L"src" / L"yanzhou.exe",
                folder / L"yanzhou.exe");
  ASSERT_TRUE(WriteWholeFile(PathIn(folder_, "jtpz.txt"), "公告：" + Url(kPagePath) + "*"));
  Announce("2026.12.2");
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = kNewBank, .throttleBytes = 16, .throttleIntervalMs = 200}));

  test::Program program(folder / L"yanzhou.exe");
  HWND offer = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    offer = FindWindowExW(program.Window(0), nullptr, L"Static", L"有新题库，点我更新");
    return offer != nullptr && IsWindowVisible(offer);
  }, 15000));
  PostMessageW(offer, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  ASSERT_TRUE(WaitFor([&] { return Downloads() == 1; }, 10000));
  PauseProcessingEvents(500);
  EXPECT_TRUE(program.Close());
  EXPECT_EQ(ReadWholeFile(state_.bankPath), oldBank_);
}

}  // namespace
}  // namespace yz
