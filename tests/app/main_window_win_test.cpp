// The main window under Wine on a virtual display: its state after creation,
// searching while typing, the Home hot key, topmost, and closing.
#include "app/main_window_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bank/bank_file.h"
#include "bank/search.h"
#include "bankgen/bank_generator.h"
#include "base/codepage.h"
#include "base/files.h"
#include "base/wide_win.h"
#include "near/near_match.h"
#include "skin/skin_host_win.h"
#include "support/desktop_win.h"
#include "support/main_window_fixture_win.h"
#include "ui/ui_thread_win.h"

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

  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_THICKFRAME);  // the player can make it larger
  // 243 x 418 as a window of a fixed frame: the sizing frame comes on top,
  // and the controls keep the room they had.
  RECT outer, client, fixedFrame{};
  GetWindowRect(hwnd, &outer);
  GetClientRect(hwnd, &client);
  AdjustWindowRectEx(&fixedFrame, static_cast<DWORD>(style & ~WS_THICKFRAME), FALSE, 0);
  EXPECT_EQ(client.right, 243 - (fixedFrame.right - fixedFrame.left));
  EXPECT_EQ(client.bottom, 418 - (fixedFrame.bottom - fixedFrame.top));
  EXPECT_EQ(window_.window().Width(), 243);
  EXPECT_EQ(window_.window().Height(), 418);
  EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2);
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
  RECT progress;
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

// Whether the result box shows all of its text: its lines fit its formatting
// rectangle.
bool ShowsItAll(ui::Control& box) {
  RECT format{};
  box.Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  const auto lines = static_cast<int>(box.Send(EM_GETLINECOUNT));
  // The top of the last line's first character, and a line's height.
  const auto lastStart = box.Send(EM_LINEINDEX, lines - 1);
  const auto firstPlace = box.Send(EM_POSFROMCHAR, 0), lastPlace = box.Send(EM_POSFROMCHAR, lastStart);
  const int lineHeight = lines > 1 ? (HIWORD(lastPlace) - HIWORD(firstPlace)) / (lines - 1) : 0;
  return box.Send(EM_GETFIRSTVISIBLELINE) == 0 && static_cast<short>(HIWORD(lastPlace)) + lineHeight <= format.bottom;
}

// As many whole entries as the box shows, and the line that counts the
// rest: never fewer than 300 bytes' worth, more in a box the player made
// larger, every line of them in sight.
TEST_F(MainWindowTest, ResultsHoldWholeEntriesWithinTheBoxAndCountTheRest) {
  const auto bank = BankSnapshot::FromPlainText(DecodeBankFile(ReadWholeFile(kSampleBank)));
  const std::string floor = SearchWithNearMatches(*bank, "a")->text;  // within 300 bytes
  ASSERT_TRUE(floor.ends_with("条，请多输入几个字")) << floor;
  const auto entriesShown = [&](const std::string& text) {
    return std::count(text.begin(), text.end(), '\n') - 1;  // entries end with a line break, the line does not
  };
  Type(window_["编辑框_手动搜索"], "a");
  ASSERT_TRUE(WaitFor([&] { return Results().ends_with("条，请多输入几个字"); })) << Results();
  PauseProcessingEvents(300);
  const std::string atFirst = Results();
  EXPECT_GE(entriesShown(atFirst), entriesShown(floor)) << atFirst;
  EXPECT_TRUE(ShowsItAll(window_["编辑框2"])) << atFirst;

  // Larger by the player's drag: the box grows, the controls below it keep
  // their places under it and at the right edge, and it shows more entries.
  ui::Window& window = window_.window();
  const Rect box = window_["编辑框2"].Bounds(), button = window_["按钮_截图搜索"].Bounds(),
             check = window_["选择框_窗口最前"].Bounds();
  const Rect before = window.Bounds();
  window.SetBounds(before.left, before.top, before.width + 100, before.height + 160);
  window.onMovedOrSized();  // as the end of the drag raises it
  EXPECT_EQ(window_["编辑框2"].Bounds(), (Rect{box.left, box.top, box.width + 100, box.height + 160}));
  EXPECT_EQ(window_["按钮_截图搜索"].Bounds(), (Rect{button.left + 100, button.top + 160, button.width, button.height}));
  EXPECT_EQ(window_["选择框_窗口最前"].Bounds(), (Rect{check.left, check.top + 160, check.width, check.height}));
  ASSERT_TRUE(WaitFor([&] { return Results() != atFirst && Results().ends_with("条，请多输入几个字"); })) << Results();
  EXPECT_GT(entriesShown(Results()), entriesShown(atFirst) + 3) << Results();
  EXPECT_TRUE(ShowsItAll(window_["编辑框2"])) << Results();

  // Never smaller than it was made.
  window.SetBounds(before.left, before.top, 100, 100);
  EXPECT_EQ(window.Width(), 243);
  EXPECT_EQ(window.Height(), 418);
}

// The player drags the window's corner: it grows, and the controls moved
// under the larger box are drawn where they landed, not left to the
// window's blank ground.
TEST_F(MainWindowTest, DraggingTheCornerMakesItLargerWithEveryControlDrawn) {
  HWND hwnd = window_.window().hwnd();
  RECT r;
  GetWindowRect(hwnd, &r);
  Xdotool(L"mousemove " + test::Num(r.right - 2) + L" " + test::Num(r.bottom - 2) +
          L" mousedown 1 sleep 0.3 mousemove " + test::Num(r.right + 80) + L" " + test::Num(r.bottom + 150) +
          L" sleep 0.3 mouseup 1");
  PauseProcessingEvents(500);
  EXPECT_EQ(window_.window().Width(), 243 + 82);
  EXPECT_EQ(window_.window().Height(), 418 + 152);
  // Dark pixels (its box, its text) in each control below the result box.
  HDC screen = GetDC(nullptr);
  for (const char* name : {"选择框_窗口最前", "按钮_截图搜索", "透明标签_作者"}) {
    RECT place;
    GetWindowRect(window_[name].hwnd(), &place);
    int dark = 0;
    for (int y = place.top; y < place.bottom; ++y) {
      for (int x = place.left; x < place.right; ++x) {
        const COLORREF c = GetPixel(screen, x, y);
        dark += GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
      }
    }
    EXPECT_GT(dark, 20) << name;
  }
  ReleaseDC(nullptr, screen);
}

// The answer can be taken away: the box is read-only, not disabled, so its
// text can be selected and copied, and dragging in it selects rather than
// moves the window; its menu copies the first entry's answer.
TEST_F(MainWindowTest, TheResultsCanBeSelectedAndCopied) {
  ui::Control& box = window_["编辑框2"];
  EXPECT_TRUE(IsWindowEnabled(box.hwnd()));
  EXPECT_TRUE(GetWindowLongPtrW(box.hwnd(), GWL_STYLE) & ES_READONLY);
  Type(window_["编辑框_手动搜索"], "太阳系中体积最大");
  ASSERT_TRUE(WaitFor([&] { return Results().find("答案") != std::string::npos; })) << Results();
  const std::string answer(FirstShownAnswer(Results()));
  ASSERT_FALSE(answer.empty());
  const auto clipboard = [] {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return std::string();
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
      if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
        text = chars;
        GlobalUnlock(data);
      }
    }
    CloseClipboard();
    return FromUtf16(std::u16string(text.begin(), text.end()), CodePage::kGbk);
  };

  HWND hwnd = window_.window().hwnd();
  RECT before, after;
  GetWindowRect(hwnd, &before);
  RECT inBox;
  GetWindowRect(box.hwnd(), &inBox);
  Xdotool(L"mousemove " + test::Num(inBox.left + 10) + L" " + test::Num(inBox.top + 8) +
          L" mousedown 1 sleep 0.2 mousemove_relative 80 0 sleep 0.2 mouseup 1");
  GetWindowRect(hwnd, &after);
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  DWORD start = 0, end = 0;
  box.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_LT(start, end);
  // Ctrl+C copies the selection.
  box.Send(WM_COPY);
  EXPECT_FALSE(clipboard().empty());
  EXPECT_NE(Results().find(clipboard()), std::string::npos) << clipboard();

  // The right-click menu: 复制, 复制答案, 全选; the second copies the answer.
  // One run of xdotool: the menu holds the window's thread until it closes.
  Xdotool(L"mousemove " + test::Num(inBox.left + 30) + L" " + test::Num(inBox.top + 30) +
              L" click 3 sleep 0.5 key Down sleep 0.1 key Down sleep 0.1 key Return",
          false);
  EXPECT_TRUE(WaitFor([&] { return clipboard() == answer; })) << clipboard();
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
  PauseProcessingEvents(300);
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
  PauseProcessingEvents(300);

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

TEST_F(MainWindowTest, TabVisitsTheSearchBoxesTheCheckBoxesAndTheButtons) {
  HWND hwnd = window_.window().hwnd();
  const std::vector<std::string> order = {"编辑框_手动搜索", "编辑框_截图搜索", "选择框_窗口最前", "选择框_自动识别",
                                          "按钮_截图配置",   "按钮_截图搜索"};
  std::vector<std::string> visited;
  HWND control = nullptr;
  for (size_t i = 0; i <= order.size(); ++i) {
    control = GetNextDlgTabItem(hwnd, control, FALSE);
    for (const std::string& name : order) {
      if (window_[name].hwnd() == control) visited.push_back(name);
    }
  }
  std::vector<std::string> expected = order;
  expected.push_back(order.front());
  EXPECT_EQ(visited, expected);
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

// Where the window was, its size and 窗口最前 come back at the next start,
// from "窗口.txt"; a place no monitor shows any more is brought on screen.
TEST(MainWindowMemoryTest, ThePlaceTheSizeAndTopmostComeBack) {
  ui::Initialize();
  const std::string folder = test::NewTempFolder(L"window-memory");
  const std::string file = folder + "\\窗口.txt";
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  {
    // A monitor left of this one, now gone.
    ASSERT_TRUE(WriteWholeFile(file, "位置：-2000,100*\r\n大小：300,500*\r\n窗口最前：开*\r\n"));
    test::MainWindowFixture app;
    app.state.bankPath = kSampleBank;
    app.state.windowMemoryPath = file;
    ASSERT_TRUE(app.Load(60));
    RECT r;
    GetWindowRect(app.window.window().hwnd(), &r);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, screenWidth);
    EXPECT_LE(r.bottom, screenHeight);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(app.window.window().Width(), 300);
    EXPECT_EQ(app.window.window().Height(), 500);
    EXPECT_TRUE(app.window["选择框_窗口最前"].Checked());
    EXPECT_TRUE(app.window.window().Topmost());
    // Moved, made smaller and no longer topmost: kept at once.
    app.window["选择框_窗口最前"].Send(BM_CLICK);
    app.window.window().SetBounds(40, 60, 280, 450);
    app.window.window().onMovedOrSized();
    EXPECT_EQ(ReadWholeFile(file), "位置：40,60*\r\n大小：280,450*\r\n窗口最前：关*\r\n");
  }
  {
    test::MainWindowFixture app;
    app.state.bankPath = kSampleBank;
    app.state.windowMemoryPath = file;
    ASSERT_TRUE(app.Load(60));
    EXPECT_EQ(app.window.window().Bounds(), (Rect{40, 60, 280, 450}));
    EXPECT_FALSE(app.window.window().Topmost());
  }
  // A damaged file is no place: the window opens where it opens the first time.
  ASSERT_TRUE(WriteWholeFile(file, "位置：abc*"));
  test::MainWindowFixture app;
  app.state.bankPath = kSampleBank;
  app.state.windowMemoryPath = file;
  ASSERT_TRUE(app.Load(60));
  EXPECT_EQ(app.window.window().Width(), 243);
  EXPECT_EQ(app.window.window().Height(), 418);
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
    PauseProcessingEvents(200);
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

// A second start in the same folder shows the running window and ends;
// a copy in another folder runs beside it.
TEST(MainWindowProcessTest, ASecondStartShowsTheRunningWindow) {
  namespace fs = std::filesystem;
  const fs::path run(ToUtf16(RunDirectory(), CodePage::kGbk));
  std::vector<fs::path> folders;
  for (const wchar_t* name : {L"单开测试", L"单开测试2"}) {
    const fs::path folder = run / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::copy_file(run / L".." / L"src" / L"yanzhou.exe", folder / L"yanzhou.exe");
    fs::copy(run / L"sample" / L"库", folder / L"库");
    // Its version check asks a port on this machine where nobody listens.
    std::ofstream(folder / L"jtpz.txt", std::ios::binary) << "\xB9\xAB\xB8\xE6\xA3\xBAhttp://127.0.0.1:9/t.html*";
    folders.push_back(folder);
  }
  test::Program first(folders[0] / L"yanzhou.exe");
  HWND window = first.Window();
  ASSERT_TRUE(window);
  ShowWindow(window, SW_MINIMIZE);
  {
    test::Program second(folders[0] / L"yanzhou.exe");
    EXPECT_TRUE(second.Close(10000));  // ended by itself: it had no window to close
    EXPECT_EQ(second.ExitCode(), 0u);
    EXPECT_FALSE(second.Window(0));
  }
  EXPECT_TRUE(WaitFor([&] { return !IsIconic(window) && GetForegroundWindow() == window; })) << IsIconic(window);
  {
    test::Program elsewhere(folders[1] / L"yanzhou.exe");
    EXPECT_TRUE(elsewhere.Window());
  }
  EXPECT_TRUE(first.Close());
  for (const fs::path& folder : folders) fs::remove_all(folder);
}

}  // namespace
}  // namespace yz
