// The main window under Wine on a virtual display: its state after creation,
// searching while typing, the Home hot key, topmost, and closing.
#include "app/main_window_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/bank_file.h"
#include "bank/near_match.h"
#include "bankgen/bank_generator.h"
#include "skin/skin_host_win.h"
#include "support/desktop_win.h"
#include "support/main_window_fixture_win.h"
#include "toolkit/codepage.h"
#include "toolkit/files.h"
#include "toolkit/ui_thread_win.h"
#include "toolkit/wide_win.h"

namespace yz {
namespace {

using test::WaitFor;
using test::Xdotool;

const std::string kSampleBank = RunDirectory() + "\\sample\\库\\tk.txt";

// What the result box shows for the query: the tool's search on the bank
// from the file.
std::string Expected(std::string_view query) {
  const auto bank = BankSnapshot::FromPlainText(DecodeBankFile(ReadWholeFile(kSampleBank)));
  return SearchWithNearMatches(*bank, query)->text;
}

class MainWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::Initialize();
    // As start-up does: the windows are tested as the user sees them, skinned.
    ASSERT_TRUE(SkinLibrary().LoadFromBytes(SkinLibraryImage()));
  }

  void SetUp() override {
    state_.runDirectory = RunDirectory();
    state_.bankPath = kSampleBank;
    window_.ocrSearch = [this] {
      ocrThread_ = GetCurrentThreadId();
      ++ocrRuns_;
      if (GetCurrentThreadId() != uiThread_) ++workerRuns_;
    };
    ASSERT_TRUE(app_.Load(60));
  }

  // Types the text into the box a character at a time, as the keyboard does.
  void Type(ui::Control& box, const std::string& gbk) {
    for (wchar_t c : Wide(gbk)) box.Send(WM_CHAR, c, 1);
  }
  std::string Results() { return window_["编辑框2"].Text(); }
  bool ResultsSettle(const std::string& expected) {
    return WaitFor([&] { return Results() == expected; });
  }

  test::MainWindowFixture app_;
  AppState& state_ = app_.state;
  MainWindow& window_ = app_.window;
  const DWORD uiThread_ = GetCurrentThreadId();
  std::atomic<DWORD> ocrThread_ = 0;
  std::atomic<int> ocrRuns_ = 0;
  std::atomic<int> workerRuns_ = 0;  // a Home press late from another test runs on the UI thread
};

TEST_F(MainWindowTest, CreationState) {
  HWND hwnd = window_.window().hwnd();
  wchar_t title[64] = {};
  GetWindowTextW(hwnd, title, 64);
  EXPECT_STREQ(title, L"砚舟知问");

  RECT outer;
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(outer.right - outer.left, 243);
  EXPECT_EQ(outer.bottom - outer.top, 398);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - 243) / 2);

  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  // Layered and nothing else, but the edge the system gives every captioned window.
  EXPECT_EQ(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & ~WS_EX_WINDOWEDGE, WS_EX_LAYERED);

  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(hwnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 170);
  EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));

  EXPECT_FALSE(window_["标签1"].Visible());
  EXPECT_FALSE(window_["透明标签_版本"].Visible());
  // The progress bar's row lies below the client area.
  RECT client, progress;
  GetClientRect(hwnd, &client);
  GetWindowRect(window_["进度条1"].hwnd(), &progress);
  MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&progress), 2);
  EXPECT_GE(progress.top, client.bottom);
  EXPECT_NE(window_.hotKey(), 0);

  const LONG_PTR results = GetWindowLongPtrW(window_["编辑框2"].hwnd(), GWL_STYLE);
  EXPECT_TRUE(results & ES_MULTILINE);
  EXPECT_FALSE(results & (WS_HSCROLL | WS_VSCROLL | WS_TABSTOP));
  EXPECT_TRUE(GetWindowLongPtrW(window_["编辑框_手动搜索"].hwnd(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_EQ(window_["按钮_截图搜索"].Text(), "截图搜索（home）");
  EXPECT_EQ(window_["透明标签_作者"].Text(), "By：松间一叶");
}

TEST_F(MainWindowTest, FontsDrawChinese) {
  for (const char* name : {"编辑框2", "透明标签_手动搜索", "透明标签_版本"}) {
    auto font = reinterpret_cast<HFONT>(window_[name].Send(WM_GETFONT));
    ASSERT_TRUE(font) << name;
    LOGFONTW logFont{};
    GetObjectW(font, sizeof logFont, &logFont);
    EXPECT_EQ(-logFont.lfHeight, std::string_view(name) == "透明标签_版本" ? 10 : 12) << name;
    EXPECT_TRUE(ui::FaceHasGlyphs(logFont.lfFaceName, L"砚舟知问手动搜索栏")) << name;
  }
}

// 用时's longest texts fit on its one line.
TEST_F(MainWindowTest, TheElapsedLabelHoldsItsLongestTexts) {
  ui::Control& label = window_["透明标签_用时"];
  RECT r;
  GetClientRect(label.hwnd(), &r);
  HDC dc = GetDC(label.hwnd());
  SelectObject(dc, reinterpret_cast<HFONT>(label.Send(WM_GETFONT)));
  for (const wchar_t* text : {L"今日次数已用完", L"未识别到文字", L"识别中…", L"错误216201", L"用时:100秒"}) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    EXPECT_LE(size.cx, r.right) << FromUtf16(std::u16string(text, text + wcslen(text)), CodePage::kGbk);
  }
  ReleaseDC(label.hwnd(), dc);
}

TEST_F(MainWindowTest, TypingListsTheMatchingEntries) {
  auto& box = window_["编辑框_手动搜索"];
  Type(box, "长江");
  const std::string expected = Expected("长江");
  EXPECT_NE(expected.find("长江是中国第一长河"), std::string::npos);
  EXPECT_TRUE(ResultsSettle(expected)) << Results();

  // Emptied, the box says again which bank is loaded.
  box.SetText("");
  EXPECT_TRUE(ResultsSettle("题库 2026.12.1，共 60 题")) << Results();
}

TEST_F(MainWindowTest, PinyinInitialsFindEntries) {
  Type(window_["编辑框_手动搜索"], "tyx");
  const std::string expected = Expected("tyx");
  EXPECT_NE(expected.find("太阳系"), std::string::npos);
  EXPECT_TRUE(ResultsSettle(expected)) << Results();
}

TEST_F(MainWindowTest, ResultsHoldWholeEntriesWithinTheBoxAndCountTheRest) {
  Type(window_["编辑框_手动搜索"], "a");
  const std::string expected = Expected("a");
  EXPECT_LE(expected.size(), 300u);
  EXPECT_TRUE(expected.ends_with("条，请多输入几个字")) << expected;
  EXPECT_TRUE(ResultsSettle(expected)) << Results();
}

// Changes in quick succession, from both boxes: the box ends with the newest
// query's results, each entry once, and an older search never overwrites them.
TEST_F(MainWindowTest, OnlyTheNewestQueryShows) {
  auto& manual = window_["编辑框_手动搜索"];
  auto& captured = window_["编辑框_截图搜索"];
  manual.SetText("d");
  captured.SetText("答案");
  manual.SetText("zg");
  const std::string expected = Expected("zg");
  ASSERT_TRUE(ResultsSettle(expected)) << Results();
  ui::PauseProcessingEvents(300);
  EXPECT_EQ(Results(), expected);
}

std::atomic<int> standInKeys = 0;

LRESULT CALLBACK StandInProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KEYDOWN && wParam == VK_HOME) ++standInKeys;
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Home with another window focused, as the game would be: the hot key takes
// it, and the OCR search runs on a worker, the window's thread left free.
TEST_F(MainWindowTest, HomeRunsTheOcrSearchOnAWorker) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = StandInProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"YanzhouGameStandIn";
  RegisterClassW(&wc);
  HWND game = CreateWindowExW(0, wc.lpszClassName, L"YanzhouGameStandIn", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                              300, 200, nullptr, nullptr, wc.hInstance, nullptr);
  ASSERT_TRUE(game);
  ui::PauseProcessingEvents(300);

  test::PressKeyIn(L"YanzhouGameStandIn", L"Home");

  EXPECT_TRUE(WaitFor([&] { return ocrRuns_ > 0; }, 10000));
  EXPECT_NE(ocrThread_, GetCurrentThreadId());
  EXPECT_EQ(GetForegroundWindow(), game);
  EXPECT_EQ(standInKeys, 0);  // swallowed by the hot key
  EXPECT_FALSE(GetAsyncKeyState(VK_HOME) & 0x8000);  // released: nothing repeats into the next test

  // A run that fails by an exception leaves Home working.
  window_.ocrSearch = [this] {
    ++ocrRuns_;
    throw std::runtime_error("out of memory");
  };
  for (const int runs : {2, 3}) {
    test::PressKeyIn(L"YanzhouGameStandIn", L"Home");
    EXPECT_TRUE(WaitFor([&] { return ocrRuns_ == runs; }, 10000)) << runs;
  }
  DestroyWindow(game);
}

TEST_F(MainWindowTest, DraggingTheBackgroundMovesTheWindow) {
  HWND hwnd = window_.window().hwnd();
  RECT before;
  GetWindowRect(hwnd, &before);
  POINT background{100, 300};  // between the check box and the buttons
  ClientToScreen(hwnd, &background);
  Xdotool(L"mousemove " + std::to_wstring(background.x) + L" " + std::to_wstring(background.y) +
          L" mousedown 1 sleep 0.2 mousemove_relative 40 30 sleep 0.2 mouseup 1", false);
  RECT after{};
  EXPECT_TRUE(WaitFor([&] {
    GetWindowRect(hwnd, &after);
    return after.left == before.left + 40 && after.top == before.top + 30;
  })) << after.left - before.left << "," << after.top - before.top;
}

TEST_F(MainWindowTest, TabVisitsTheSearchBoxesTheCheckBoxAndTheButtons) {
  HWND hwnd = window_.window().hwnd();
  std::vector<std::string> visited;
  HWND control = nullptr;
  for (int i = 0; i < 6; ++i) {
    control = GetNextDlgTabItem(hwnd, control, FALSE);
    for (const char* name : {"编辑框_手动搜索", "编辑框_截图搜索", "选择框_窗口最前", "按钮_截图配置", "按钮_截图搜索"}) {
      if (window_[name].hwnd() == control) visited.push_back(name);
    }
  }
  EXPECT_EQ(visited, (std::vector<std::string>{"编辑框_手动搜索", "编辑框_截图搜索", "选择框_窗口最前", "按钮_截图配置",
                                               "按钮_截图搜索", "编辑框_手动搜索"}));
  // Typing goes to the first search box as soon as the window is active.
  EXPECT_EQ(GetFocus(), window_["编辑框_手动搜索"].hwnd());
}

TEST_F(MainWindowTest, TheButtonRunsTheOcrSearchOnAWorker) {
  window_["按钮_截图搜索"].Send(BM_CLICK);
  EXPECT_TRUE(WaitFor([&] { return workerRuns_ > 0; }));
}

TEST_F(MainWindowTest, TheConfigurationButtonOpensOneConfigurationWindow) {
  window_["按钮_截图配置"].Send(BM_CLICK);
  ASSERT_TRUE(window_.captureConfig().window().Visible());
  HWND config = window_.captureConfig().window().hwnd();
  // Owned, it stays in front of the main window, 窗口最前 or not.
  EXPECT_EQ(GetWindow(config, GW_OWNER), window_.window().hwnd());
  window_["按钮_截图配置"].Send(BM_CLICK);
  EXPECT_EQ(window_.captureConfig().window().hwnd(), config);
  window_.captureConfig().window().Destroy();
}

TEST_F(MainWindowTest, TopmostFollowsTheCheckBox) {
  auto& box = window_["选择框_窗口最前"];
  EXPECT_FALSE(window_.window().Topmost());
  box.Send(BM_CLICK);
  EXPECT_TRUE(box.Checked());
  EXPECT_TRUE(window_.window().Topmost());
  box.Send(BM_CLICK);
  EXPECT_FALSE(window_.window().Topmost());
}

TEST_F(MainWindowTest, LoadingTwiceKeepsOneWindow) {
  HWND first = window_.window().hwnd();
  ShowWindow(first, SW_MINIMIZE);
  window_.Load();
  EXPECT_EQ(window_.window().hwnd(), first);
  EXPECT_FALSE(IsIconic(first));
}

// While both search boxes are empty the result box says which bank is
// loaded, or what is wrong with its file; the window works either way.
class MainWindowBankLineTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::Initialize(); }
  void TearDown() override { std::filesystem::remove_all(std::filesystem::path(ToUtf16(folder_, CodePage::kGbk))); }

  std::string folder_ = test::NewTempFolder(L"题库行测试");
};

TEST_F(MainWindowBankLineTest, SaysWhichBankIsLoaded) {
  const std::string missing = PathIn(folder_, "没有\\tk.txt"), broken = PathIn(folder_, "坏.txt");
  ASSERT_TRUE(WriteWholeFile(broken, "<html><body>404 Not Found</body></html>"));
  struct Case {
    const char* name;
    std::string path;
    std::string line;
    std::string tip;    // found in the line's tool tip; "" for none
    std::string found;  // what typing 长江 then shows first
  } cases[] = {
      {"the sample bank", kSampleBank, "题库 2026.12.1，共 60 题", "", "长江是中国第一长河"},
      {"no file", missing, "找不到题库：库\\tk.txt", "没有找到" + missing, ""},
      {"no bank", broken, "题库无法读取：库\\tk.txt", broken + "不是完整的题库", ""},
  };
  for (const Case& c : cases) {
    test::MainWindowFixture app;
    app.state.runDirectory = folder_;
    app.state.bankPath = c.path;
    app.window.ocrSearch = [] {};
    app.window.Load();
    ui::Control& results = app.window["编辑框2"];
    ui::Control& box = app.window["编辑框_手动搜索"];
    EXPECT_TRUE(WaitFor([&] { return results.Text() == c.line; })) << c.name << ": " << results.Text();
    if (c.tip.empty()) {
      EXPECT_EQ(results.ToolTip(), "") << c.name;
    } else {
      EXPECT_NE(results.ToolTip().find(c.tip), std::string::npos) << c.name << ": " << results.ToolTip();
    }
    // Typing replaces the line, tool tip and all.
    box.SetText("长江");
    EXPECT_TRUE(WaitFor([&] { return results.Text() != c.line && results.Text().starts_with(c.found); }))
        << c.name << ": " << results.Text();
    EXPECT_EQ(results.ToolTip(), "") << c.name;
    // The other box empty too, the line comes back.
    box.SetText("");
    EXPECT_TRUE(WaitFor([&] { return results.Text() == c.line; })) << c.name << ": " << results.Text();
    EXPECT_EQ(results.ToolTip().empty(), c.tip.empty()) << c.name;
  }
}

// The result box lets the mouse through to the window beneath; its tool tip
// shows all the same.
TEST_F(MainWindowBankLineTest, TheToolTipShowsUnderTheMouse) {
  test::MainWindowFixture app;
  app.state.runDirectory = folder_;
  app.state.bankPath = PathIn(folder_, "没有\\tk.txt");
  app.window.ocrSearch = [] {};
  app.window.Load();
  ui::Control& results = app.window["编辑框2"];
  ASSERT_TRUE(WaitFor([&] { return !results.ToolTip().empty(); }));
  RECT r;
  GetWindowRect(results.hwnd(), &r);
  Xdotool(L"mousemove " + std::to_wstring((r.left + r.right) / 2) + L" " + std::to_wstring((r.top + r.bottom) / 2));
  EXPECT_EQ(test::ShownToolTip(), Wide(results.ToolTip()));
  Xdotool(L"mousemove 5 5");
}

// A query typed while a large bank still loads is searched again once it has
// loaded, so the user need not type it a second time.
TEST(MainWindowLoadTest, AQueryTypedDuringTheLoadIsSearchedOnTheLoadedBank) {
  const std::string plain = GenerateBankText(200000);
  AppState state;
  state.bankPath = RunDirectory() + "\\tk-load-test.txt";
  ASSERT_TRUE(WriteWholeFile(state.bankPath, EncodeBankFile(plain, "1")));
  const auto bank = BankSnapshot::FromPlainText(plain);
  const std::string query(bank->Entry(150000).substr(0, 6));
  const std::string expected = SearchBank(*bank, query)->text;
  ASSERT_FALSE(expected.empty());
  {
    MainWindow window(state);
    window.onClosed = [] {};
    window.ocrSearch = [] {};
    window.Load();
    window["编辑框_手动搜索"].SetText(query);
    EXPECT_TRUE(WaitFor([&] { return window["编辑框2"].Text() == expected; }, 20000));
    ui::PauseProcessingEvents(200);
  }
  std::filesystem::remove(std::filesystem::path(ToUtf16(state.bankPath, CodePage::kGbk)));
}

// The real program, in a folder of its own with a large bank: closed while
// its bank load and its searches run, it ends at once.
TEST(MainWindowProcessTest, ClosingEndsTheProcessWhileWorkersRun) {
  namespace fs = std::filesystem;
  const fs::path run(ToUtf16(RunDirectory(), CodePage::kGbk));
  const fs::path folder = run / L"关闭测试";
  fs::remove_all(folder);
  fs::create_directories(folder / L"库");
  fs::copy_file(run / L".." / L"src" / L"yanzhou.exe", folder / L"yanzhou.exe");
  const std::string folderGbk = FromUtf16(folder.u16string(), CodePage::kGbk);
  ASSERT_TRUE(WriteWholeFile(folderGbk + "\\库\\tk.txt", EncodeBankFile(GenerateBankText(400000), "1")));
  // Its version check asks a port on this machine where nobody listens.
  ASSERT_TRUE(WriteWholeFile(folderGbk + "\\jtpz.txt", "公告：http://127.0.0.1:9/thread-10870471-1-1.html*"));

  test::Program program(folder / L"yanzhou.exe");
  HWND hwnd = program.Window();
  ASSERT_TRUE(hwnd);
  // The search box is the first edit control; every change starts a search.
  HWND box = FindWindowExW(hwnd, nullptr, L"EDIT", nullptr);
  for (const wchar_t* query : {L"a", L"ab", L"d", L"答案", L"vq"}) SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(query));
  const ULONGLONG closing = GetTickCount64();
  EXPECT_TRUE(program.Close());
  const ULONGLONG took = GetTickCount64() - closing;
  EXPECT_EQ(program.ExitCode(), 0u);
  std::printf("closed in %llu ms\n", took);
  fs::remove_all(folder);
}

// The real program in a folder whose name GBK cannot hold finds the bank
// beside it, as anywhere else.
TEST(MainWindowProcessTest, AFolderGbkCannotNameFindsTheBankBesideTheExe) {
  namespace fs = std::filesystem;
  const fs::path run(ToUtf16(RunDirectory(), CodePage::kGbk));
  const fs::path folder = run / L"\u0E01\u0E02\u0E03\u0E04\u0E05\u0E06\u0E07\u0E08\u0E09\u0E0A";
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy_file(run / L".." / L"src" / L"yanzhou.exe", folder / L"yanzhou.exe");
  fs::copy(run / L"sample" / L"库", folder / L"库");
  // Its version check asks a port on this machine where nobody listens.
  std::ofstream(folder / L"jtpz.txt", std::ios::binary) << "\xB9\xAB\xB8\xE6\xA3\xBAhttp://127.0.0.1:9/t.html*";  // 公告：
  test::Program program(folder / L"yanzhou.exe");
  HWND hwnd = program.Window();
  ASSERT_TRUE(hwnd);
  // The result box is the third edit box of the window.
  HWND results = program.Child(L"EDIT", 2);
  ASSERT_TRUE(results);
  std::wstring shown;
  EXPECT_TRUE(WaitFor([&] {
    wchar_t text[256] = {};
    SendMessageW(results, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
    shown = text;
    return shown == L"题库 2026.12.1，共 60 题";
  }, 15000)) << FromUtf16Lossy(std::u16string(shown.begin(), shown.end()), CodePage::kGbk);
  EXPECT_TRUE(program.Close());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace yz
