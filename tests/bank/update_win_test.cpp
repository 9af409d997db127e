// The version check and the bank download in the main window, against a
// local page and local banks: which offer shows, what a download changes,
// and that no bad download ever touches the working bank.
#include "bank/update_win.h"

#include <windows.h>

#include <gtest/gtest.h>
#include <commctrl.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/main_window_win.h"
#include "bank/bank_file.h"
#include "support/desktop_win.h"
#include "support/main_window_fixture_win.h"
#include "support/server_test_win.h"
#include "toolkit/codepage.h"
#include "toolkit/files.h"

namespace yz {
namespace {

using test::WaitFor;

// The path where the local server answers with the announcement page; SetUp points
// state_.announcementUrl at it.
constexpr char kPagePath[] = "/thread-10870471-1-1.html";
// Both banks hold the 长江 question, so only the question each holds alone shows which bank is
// loaded.
const std::string kOldPlain = "旧题库里的题目？ 答案：旧#长江发源于哪座山脉？ 答案：唐古拉山脉";
const std::string kNewPlain = "新题库独有的题目？ 答案：新#长江发源于哪座山脉？ 答案：唐古拉山脉";

// Each test gets a temp folder holding 库\tk.txt, written as an old bank of version 2026.12.1, and
// a main window whose announcement address is the local server. Paths are kept in GBK, so each
// filesystem call first turns them into UTF-16.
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
    // oldBank_ keeps the exact bytes, so tests can check that the file on disk is unchanged byte
    // for byte.
    oldBank_ = EncodeBankFile(kOldPlain, "2026.12.1");
    ASSERT_TRUE(WriteWholeFile(state_.bankPath, oldBank_));
  }
  void TearDown() override {
    // The window fixture is destroyed before its folder is removed.
    app_.reset();
    std::filesystem::remove_all(std::filesystem::path(ToUtf16(folder_, CodePage::kGbk)));
  }

  // The page, in UTF-8 as a forum serves it.
  static void Page(const std::string& gbk) {
    // The route serves the GBK text converted to UTF-8.
    ASSERT_TRUE(server().SetRoute({.path = kPagePath, .body = GbkToUtf8(gbk)}));
  }
  // An announcement of the version, downloading /new.txt.
  static void Announce(const std::string& version) {
    // Url("/new.txt") names the same local server, so Downloads() can count the requests for it.
    Page("<html><body><p>版本=" + version + "#</p><p>地址=" + Url("/new.txt") + "#</p></body></html>");
  }
  // Loads the window and waits for its version check to have ended.
  void Start() {
    // Start waits until the server has logged a request for the page, then processes events for
    // 200 ms so the window can act on the answer before the label is read.
    ASSERT_TRUE(app_->Load(2));
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& request : server().Requests()) {
        if (request.target == kPagePath) return true;
      }
      return false;
    }));
    ui::PauseProcessingEvents(200);
  }
  ui::Control& Label() { return window_["透明标签_版本"]; }
  int Downloads() {
    int n = 0;
    // Counts every request the server logged for /new.txt, which tells how many downloads began.
    for (const auto& request : server().Requests()) n += request.target == "/new.txt";
    return n;
  }
  int Height() {
    RECT r;
    // The window's outer height is compared with scaled sizes: 398 after a good download, 432
    // while the offer stays.
    GetWindowRect(window_.window().hwnd(), &r);
    return r.bottom - r.top;
  }
  // PBM_GETPOS reads the bar's position, on the 0 to 1000 scale that DownloadProgress gives.
  int BarPosition() { return static_cast<int>(window_["进度条1"].Send(PBM_GETPOS)); }
  void Click() { Label().Send(WM_LBUTTONDOWN, MK_LBUTTON, 0); }

  std::string folder_ = test::NewTempFolder(L"更新测试");
  std::string oldBank_;
  // app_ is optional so that TearDown can destroy the window first; state_ and window_ refer into
  // it and must not be used after the reset.
  std::optional<test::MainWindowFixture> app_{std::in_place};
  AppState& state_ = app_->state;
  MainWindow& window_ = app_->window;
};

// Versions are compared for equality only: an older announced version gets the offer as a newer
// one does, 1.1 and 1.10 both differ from 1.2, and a bank with no version always gets the offer.
TEST_F(UpdateTest, TheOfferFollowsTheVersions) {
  struct Case {
    const char* name;
    std::string local, announced;
    const char* label;  // nullptr: hidden
  } cases[] = {
      {"equal", "2026.12.1", "2026.12.1", "当前为最新版本"},
      {"newer announced", "1.2", "1.10", "有新题库，点我更新"},
      {"older announced", "1.2", "1.1", "有新题库，点我更新"},
      {"no local version", "", "1.0", "有新题库，点我更新"},
  };
  for (const Case& c : cases) {
    // Each case starts from a reset server and a freshly written bank of the case's local version.
    ASSERT_TRUE(server().Reset());
    ASSERT_TRUE(WriteWholeFile(state_.bankPath, EncodeBankFile(kOldPlain, c.local)));
    Announce(c.announced);
    Start();
    EXPECT_TRUE(Label().Visible()) << c.name;
    EXPECT_EQ(Label().Text(), c.label) << c.name;
    // The window is destroyed so that the next case's Start loads it again.
    window_.window().Destroy();
  }
}

TEST_F(UpdateTest, APageThatSaysNothingUsableShowsNothing) {
  struct Case {
    const char* name;
    std::string page;
  } cases[] = {
      {"no version", "<p>地址=http://127.0.0.1/new.txt#</p>"},
      {"no address", "<p>版本=9#</p>"},
      {"not an http address", "<p>版本=9#</p><p>地址=file:///C:/new.txt#</p>"},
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
  ui::PauseProcessingEvents(1500);
  EXPECT_FALSE(Label().Visible());
}

TEST_F(UpdateTest, APercentEncodedPageReadsLikeAPlainOne) {
  std::string encoded;
  // Each UTF-8 byte of the keys becomes %XX and the closing '#' becomes %23, so the page holds
  // only escapes around the address.
  for (unsigned char c : GbkToUtf8("版本=7#地址=")) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%%%02X", c);
    encoded += hex;
  }
  Page(encoded + Url("/new.txt") + "%23");
  Start();
  EXPECT_EQ(Label().Text(), "有新题库，点我更新");
}

TEST_F(UpdateTest, AGbkPageIsReadToo) {
  // Unlike Page, this body is sent without GbkToUtf8, so the page arrives in GBK.
  ASSERT_TRUE(server().SetRoute({.path = kPagePath, .body = "<p>版本=2026.12.1#</p><p>地址=" + Url("/new.txt") + "#</p>"}));
  Start();
  EXPECT_EQ(Label().Text(), "当前为最新版本");
}

TEST_F(UpdateTest, AGoodDownloadReplacesAndReloadsTheBank) {
  // The download is served once with a Content-Length header ("auto") and once without ("none");
  // both must replace the bank.
  for (const char* length : {"auto", "none"}) {
    ASSERT_TRUE(server().Reset());
    ASSERT_TRUE(WriteWholeFile(state_.bankPath, oldBank_));
    Announce("2026.12.2");
    ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = EncodeBankFile(kNewPlain, "2026.12.2"),
                                   .contentLength = length}));
    Start();
    // 编辑框2 is the result box; before the click it names the old bank's version and question count.
    EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text() == "题库 2026.12.1，共 2 题"; })) << length;
    Click();
    EXPECT_EQ(Label().Text(), "当前为最新版本") << length;
    // The result box names the bank now loaded.
    EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text() == "题库 2026.12.2，共 2 题"; })) << length;
    EXPECT_EQ(Height(), window_.window().Scale(398)) << length;
    // The file on disk becomes exactly the downloaded bytes.
    EXPECT_EQ(ReadWholeFile(state_.bankPath), EncodeBankFile(kNewPlain, "2026.12.2")) << length;
    // With a length the bar climbs to the end; without one it has nothing to show.
    EXPECT_EQ(BarPosition(), std::string(length) == "auto" ? 1000 : 0) << length;
    // A query that only the new bank answers shows that the bank in memory was reloaded, not just
    // the file replaced.
    window_["编辑框_手动搜索"].SetText("新题库独有");
    EXPECT_TRUE(WaitFor([&] { return window_["编辑框2"].Text().starts_with("新题库独有的题目"); })) << length;
    // A click on "当前为最新版本" asks for nothing.
    Click();
    // Only the first click downloaded; the click on 当前为最新版本 adds no request.
    EXPECT_EQ(Downloads(), 1) << length;
    window_.window().Destroy();
  }
}

// For each failed download, the bank keeps its old bytes, the offer and the 432 height stay, and
// no tk.txt.download file is left beside the bank.
TEST_F(UpdateTest, ABadDownloadLeavesTheOldBank) {
  const std::string newBank = EncodeBankFile(kNewPlain, "2026.12.2");
  struct Case {
    const char* name;
    test::TestRoute route;
  } cases[] = {
      {"404 with a body", {.path = "/new.txt", .status = "404 Not Found", .body = "<html>no such file</html>"}},
      {"an HTML page", {.path = "/new.txt", .body = "<html><body>登录后下载</body></html>"}},
      {"a truncated bank", {.path = "/new.txt", .body = newBank.substr(0, newBank.size() / 2)}},
      {"cut mid-way", {.path = "/new.txt", .body = newBank, .cutAfter = static_cast<long>(newBank.size() / 2)}},
      {"no reply", {.path = "/new.txt", .closeWithoutReply = true}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(server().Reset());
    Announce("2026.12.2");
    ASSERT_TRUE(server().SetRoute(c.route));
    Start();
    Click();
    EXPECT_EQ(ReadWholeFile(state_.bankPath), oldBank_) << c.name;
    EXPECT_EQ(Label().Text(), "有新题库，点我更新") << c.name;
    EXPECT_EQ(Height(), window_.window().Scale(432)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ToUtf16(state_.bankPath + ".download", CodePage::kGbk))))
        << c.name;
    window_.window().Destroy();
  }
}

TEST_F(UpdateTest, ASecondClickDuringADownloadAsksForNothing) {
  Announce("2026.12.2");
  const std::string newBank = EncodeBankFile(kNewPlain, "2026.12.2");
  // The route sends 64 bytes every 100 ms, so the download is still running when the second click
  // is handled.
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = newBank, .throttleBytes = 64, .throttleIntervalMs = 100}));
  Start();
  // Both clicks wait in the queue; the second arrives while the first downloads.
  PostMessageW(Label().hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  PostMessageW(Label().hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  // 30 s allows for the throttled transfer to finish.
  ASSERT_TRUE(WaitFor([&] { return Label().Text() == "当前为最新版本"; }, 30000));
  EXPECT_EQ(Downloads(), 1);
  EXPECT_EQ(ReadWholeFile(state_.bankPath), newBank);
}

TEST_F(UpdateTest, AMissingFolderIsMade) {
  // With 库 removed, the download still has to write tk.txt, so the folder must be made first.
  std::filesystem::remove_all(std::filesystem::path(ToUtf16(PathIn(folder_, "库"), CodePage::kGbk)));
  Announce("2026.12.2");
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = EncodeBankFile(kNewPlain, "2026.12.2")}));
  window_.Load();
  ASSERT_TRUE(WaitFor([&] { return Label().Visible(); }));
  Click();
  EXPECT_EQ(ReadWholeFile(state_.bankPath), EncodeBankFile(kNewPlain, "2026.12.2"));
}

// The real program closed while it downloads keeps the bank it had.
TEST_F(UpdateTest, TheRealExeClosedMidDownloadKeepsItsBank) {
  namespace fs = std::filesystem;
  // The built program is copied into the test folder, so it runs from there with that folder's
  // bank.
  const fs::path folder(ToUtf16(folder_, CodePage::kGbk));
  fs::copy_file(fs::path(ToUtf16(RunDirectory(), CodePage::kGbk)) / L".." / L"src" / L"yanzhou.exe",
                folder / L"yanzhou.exe");
  // jtpz.txt gives the program its announcement address, between 公告： and *.
  ASSERT_TRUE(WriteWholeFile(PathIn(folder_, "jtpz.txt"), "公告：" + Url(kPagePath) + "*"));
  Announce("2026.12.2");
  const std::string newBank = EncodeBankFile(kNewPlain, "2026.12.2");
  // 16 bytes every 200 ms keep the download running well past the close.
  ASSERT_TRUE(server().SetRoute({.path = "/new.txt", .body = newBank, .throttleBytes = 16, .throttleIntervalMs = 200}));

  test::Program program(folder / L"yanzhou.exe");
  HWND offer = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    // The offer is found as a visible Static control carrying the offer text in the program's
    // first window.
    offer = FindWindowExW(program.Window(0), nullptr, L"Static", L"有新题库，点我更新");
    return offer != nullptr && IsWindowVisible(offer);
  }, 15000));
  PostMessageW(offer, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  // The test waits until the download request arrives and lets it run for half a second; after the
  // program closes, the old bank must still be there byte for byte.
  ASSERT_TRUE(WaitFor([&] { return Downloads() == 1; }, 10000));
  ui::PauseProcessingEvents(500);
  EXPECT_TRUE(program.Close());
  EXPECT_EQ(ReadWholeFile(state_.bankPath), oldBank_);
}

}  // namespace
}  // namespace yz
