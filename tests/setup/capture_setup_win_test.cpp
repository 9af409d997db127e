// The capture configuration window and the region selector, driven as a
// user would under Wine on the virtual display: the mouse through xdotool,
// message boxes read and closed, files checked byte for byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/bmp.h"
#include "base/codepage.h"
#include "base/files.h"
#include "capture/screen_capture_win.h"
#include "settings/capture_settings.h"
#include "setup/capture_config_window_win.h"
#include "setup/region_selector_window_win.h"
#include "support/desktop_win.h"

namespace yz {
namespace {

using test::Num;
using test::WaitFor;
using test::Xdotool;

// Drags with the left button from one screen point to another.
void Drag(POINT from, POINT to) {
  Xdotool(L"mousemove " + Num(from.x) + L" " + Num(from.y) + L" mousedown 1 sleep 0.1 mousemove " +
          Num((from.x + to.x) / 2) + L" " + Num((from.y + to.y) / 2) + L" sleep 0.1 mousemove " + Num(to.x) + L" " +
          Num(to.y) + L" sleep 0.1 mouseup 1");
}

// The pixel of the screen at the point.
COLORREF ScreenPixel(POINT at) {
  const std::string bmp = CaptureScreenToBmp(at.x, at.y, 1, 1);
  if (bmp.size() < 57) return CLR_INVALID;
  return RGB(static_cast<BYTE>(bmp[56]), static_cast<BYTE>(bmp[55]), static_cast<BYTE>(bmp[54]));
}

// A window in front, standing in for the main window from which the
// configuration opens; topmost, as with 窗口最前 ticked.
class StandInMainWindow {
 public:
  StandInMainWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"YanzhouMainStandIn";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"YanzhouMainStandIn", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 200,
                            300, 400, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(hwnd_);
    PauseProcessingEvents(100);
  }
  ~StandInMainWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// Whether the window lies above the other one.
bool Above(HWND window, HWND other) {
  for (HWND w = GetWindow(window, GW_HWNDNEXT); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == other) return true;
  }
  return false;
}

class CaptureSetupTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::Initialize(); }

  void SetUp() override {
    config_.openUrl = [this](std::string_view url) { opened_ = url; };
  }
  void TearDown() override {
    config_.window().Destroy();
    PauseProcessingEvents(50);
    std::filesystem::remove_all(std::filesystem::path(ToUtf16(folder_, CodePage::kGbk)));
  }

  std::string SettingsPath() const { return PathIn(folder_, kCaptureSettingsFile); }
  std::string ScreenshotPath() const { return PathIn(folder_, "sss.bmp"); }
  std::string Box(std::string_view name) { return config_[name].Text(); }
  std::vector<std::string> Edges() {
    return {Box("编辑框_左边"), Box("编辑框_顶边"), Box("编辑框_右边"), Box("编辑框_底边")};
  }
  RegionSelectorWindow& Selector() { return config_.regionSelector(); }
  // A control's rectangle on the screen.
  RECT ScreenRect(ui::Control& control) {
    RECT r;
    GetWindowRect(control.hwnd(), &r);
    return r;
  }
  // Whether the frame reaches the rectangle: the mouse's events can reach
  // the window a while after xdotool has sent them.
  ::testing::AssertionResult FrameBecomes(Rect expected) {
    if (WaitFor([&] { return Selector().Frame() == expected; }, 3000)) return ::testing::AssertionSuccess();
    const Rect f = Selector().Frame();
    return ::testing::AssertionFailure() << "frame " << f.left << "," << f.top << " " << f.width << "x" << f.height;
  }
  // Opens the region selector through its button, as the user does.
  void OpenSelector() {
    config_["按钮_选取范围"].Send(BM_CLICK);
    ASSERT_TRUE(WaitFor([&] { return Selector().window().Visible(); }));
    PauseProcessingEvents(100);
  }

  std::string folder_ = test::NewTempFolder(L"截图配置测试");
  CaptureConfigWindow config_{folder_};
  std::string opened_;
};

TEST_F(CaptureSetupTest, FillsTheBoxesFromTheFileAndSavesThemByteForByte) {
  ASSERT_TRUE(WriteWholeFile(SettingsPath(), "左边100*\r\n顶边200*\r\n右边300*\r\n底边150*\r\nAPK：  ak 1  *\r\nSK：sk*2*\r\n"));
  config_.Load();
  EXPECT_EQ(Edges(), (std::vector<std::string>{"100", "200", "300", "150"}));
  EXPECT_EQ(Box("编辑框_APIKEY"), "  ak 1  ");
  EXPECT_EQ(Box("编辑框_SECRETKEY"), "sk");  // read up to its first "*"

  RECT outer;
  GetWindowRect(config_.window().hwnd(), &outer);
  EXPECT_EQ(outer.right - outer.left, config_.window().Scale(258));
  EXPECT_EQ(outer.bottom - outer.top, config_.window().Scale(475));
  wchar_t title[32] = {};
  GetWindowTextW(config_.window().hwnd(), title, 32);
  EXPECT_STREQ(title, L"截图配置");

  config_["编辑框_SECRETKEY"].SetText("new secret ");
  EXPECT_EQ(Box("透明标签_保存结果"), "");
  config_["按钮_保存配置"].Send(BM_CLICK);
  EXPECT_EQ(ReadWholeFile(SettingsPath()), "左边100*\r\n顶边200*\r\n右边300*\r\n底边150*\r\nAPK：ak 1*\r\nSK：new secret*\r\n");
  EXPECT_EQ(Box("编辑框_APIKEY"), "  ak 1  ");  // the box keeps what was typed
  EXPECT_EQ(Box("透明标签_保存结果"), "已保存");
  // A key typed into since, it no longer says so.
  config_["编辑框_APIKEY"].Send(WM_CHAR, L'2', 1);
  EXPECT_EQ(Box("编辑框_APIKEY"), "2  ak 1  ");
  EXPECT_EQ(Box("透明标签_保存结果"), "");
}

// 识别方式 shows the file's record, 自动 when there is none; a choice is
// saved with 保存配置, and 自动 is written only where the file had a record.
TEST_F(CaptureSetupTest, TheEngineChoiceIsShownAndSaved) {
  const std::string edges = "左边1*\r\n顶边2*\r\n右边30*\r\n底边40*\r\nAPK：*\r\nSK：*\r\n";
  const auto checked = [&] {
    std::string which;
    for (const char* name : {"单选框_自动", "单选框_本地", "单选框_云端"}) {
      if (config_[name].Checked()) which += name;
    }
    return which;
  };
  // 云端 without keys is saved, and the status line says what it lacks.
  constexpr const char* kNoKeys = "已保存，但云端识别还缺 API Key 和 Secret Key";
  struct Case {
    const char* record;   // in the file as read
    const char* shown;    // the button checked
    const char* clicked;  // then clicked, or none
    const char* saved;    // the record saved
    const char* status;   // what the status line says then
  } cases[] = {
      {"", "单选框_自动", nullptr, "", "已保存"},
      {"", "单选框_自动", "单选框_本地", "识别：本地*\r\n", "已保存"},
      {"识别：云端*\r\n", "单选框_云端", nullptr, "识别：云端*\r\n", kNoKeys},
      {"识别：云端*\r\n", "单选框_云端", "单选框_自动", "识别：自动*\r\n", "已保存"},
      {"识别：本地*\r\n", "单选框_本地", "单选框_云端", "识别：云端*\r\n", kNoKeys},
      {"识别：别的*\r\n", "单选框_自动", nullptr, "识别：自动*\r\n", "已保存"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(SettingsPath(), edges + c.record));
    config_.Load();
    EXPECT_EQ(checked(), c.shown) << c.record;
    if (c.clicked) {
      config_[c.clicked].Send(BM_CLICK);
      EXPECT_EQ(checked(), c.clicked) << c.record;  // the one clicked alone
    }
    config_["按钮_保存配置"].Send(BM_CLICK);
    EXPECT_EQ(Box("透明标签_保存结果"), c.status) << c.record;
    EXPECT_EQ(ReadWholeFile(SettingsPath()), edges + c.saved) << c.record;
    // Another choice clicked since: what shows is no longer what was saved.
    config_["单选框_本地"].Send(BM_CLICK);
    EXPECT_EQ(Box("透明标签_保存结果"), "") << c.record;
    config_.window().Destroy();
  }
}

// 截图热键 shows the file's key, Home when it names none or one it does not
// know; the key pressed in the box is saved with 保存配置, and Home is
// written only where the file named a key.
TEST_F(CaptureSetupTest, TheHotKeyIsShownAndSaved) {
  const std::string edges = "左边1*\r\n顶边2*\r\n右边30*\r\n底边40*\r\nAPK：*\r\nSK：*\r\n";
  ui::Control& box = config_["热键框_截图搜索"];
  const WORD home = MAKEWORD(VK_HOME, 0), f8 = MAKEWORD(VK_F8, 0);
  struct Case {
    const char* record;        // in the file as read
    WORD shown;                // what the box shows
    std::optional<WORD> set;   // then pressed in it (0: emptied), or nothing
    const char* saved;         // the record saved
  } cases[] = {
      {"", home, std::nullopt, ""},
      {"", home, f8, "热键：F8*\r\n"},
      {"热键：ctrl+shift+f2*\r\n", MAKEWORD(VK_F2, HOTKEYF_CONTROL | HOTKEYF_SHIFT), std::nullopt,
       "热键：Ctrl+Shift+F2*\r\n"},
      {"热键：F8*\r\n", f8, MAKEWORD('Q', HOTKEYF_CONTROL | HOTKEYF_ALT), "热键：Ctrl+Alt+Q*\r\n"},
      {"热键：F8*\r\n", f8, WORD{0}, "热键：Home*\r\n"},
      {"热键：Hyper+Q*\r\n", home, std::nullopt, "热键：Home*\r\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteWholeFile(SettingsPath(), edges + c.record));
    config_.Load();
    EXPECT_EQ(static_cast<WORD>(box.Send(HKM_GETHOTKEY)), c.shown) << c.record;
    if (c.set) box.Send(HKM_SETHOTKEY, *c.set);
    config_["按钮_保存配置"].Send(BM_CLICK);
    EXPECT_EQ(Box("透明标签_保存结果"), "已保存") << c.record;
    EXPECT_EQ(ReadWholeFile(SettingsPath()), edges + c.saved) << c.record;
    config_.window().Destroy();
  }
}

// A file that cannot be written is reported with where and why, and nothing
// claims it was saved; what the window holds serves this run's searches, and
// shows when the window opens again, until a save succeeds.
TEST_F(CaptureSetupTest, ASaveThatFailsSaysWhereAndWhy) {
  struct Case {
    const char* name;
    std::wstring in;      // a folder standing where the file or its temporary file goes
    const wchar_t* why;   // the reason the message gives
  } cases[] = {
      {"a folder named like the file", L"jtpz.txt", L"那里有一个同名的文件夹"},
      {"a folder where its new contents are written first", L"jtpz.txt.part", L"文件夹或文件只读，或没有写入权限"},
  };
  const std::u16string path = ToUtf16(SettingsPath(), CodePage::kGbk);
  const std::wstring widePath(path.begin(), path.end());
  for (const Case& c : cases) {
    const std::filesystem::path blocker = std::filesystem::path(ToUtf16(folder_, CodePage::kGbk)) / c.in;
    std::filesystem::create_directories(blocker);
    config_.Load();
    config_.SetEdges({10, 20, 300, 40});
    config_["编辑框_APIKEY"].SetText("ak");
    {
      test::MessageBoxCloser closer;
      config_["按钮_保存配置"].Send(BM_CLICK);
      const std::wstring message = closer.Text();
      EXPECT_TRUE(message.starts_with(L"截图配置未能保存到：\r\n" + widePath + L"\r\n原因：" + c.why)) << c.name;
    }
    EXPECT_EQ(Box("透明标签_保存结果"), "保存失败，本次运行仍按这些设置识别") << c.name;
    EXPECT_TRUE(std::filesystem::is_directory(blocker)) << c.name;
    const CaptureSettings inEffect = CaptureSettingsInEffect(SettingsPath());
    EXPECT_EQ(inEffect.width, "300") << c.name;
    EXPECT_EQ(inEffect.apiKey, "ak") << c.name;
    // Opened again, the window shows what the runs use, and that it is not saved.
    config_.window().Destroy();
    config_.Load();
    EXPECT_EQ(Edges(), (std::vector<std::string>{"10", "20", "300", "40"})) << c.name;
    EXPECT_EQ(Box("透明标签_保存结果"), "保存失败，本次运行仍按这些设置识别") << c.name;
    // Once the way is clear, the same click saves, and the file serves again.
    std::filesystem::remove_all(blocker);
    config_["按钮_保存配置"].Send(BM_CLICK);
    EXPECT_EQ(Box("透明标签_保存结果"), "已保存") << c.name;
    EXPECT_EQ(ReadWholeFile(SettingsPath()), "左边10*\r\n顶边20*\r\n右边300*\r\n底边40*\r\nAPK：ak*\r\nSK：*\r\n") << c.name;
    EXPECT_FALSE(UnsavedCaptureSettings(SettingsPath())) << c.name;
    config_.window().Destroy();
    std::filesystem::remove(std::filesystem::path(path));
  }
}

// Each edge label stands whole between the box above and its own box, with
// room for its text, at whatever DPI the test runs.
TEST_F(CaptureSetupTest, TheEdgeLabelsAreDrawnWhole) {
  config_.Load();
  const char* rows[][2] = {{"透明标签_左边", "编辑框_左边"},
                           {"透明标签_顶边", "编辑框_顶边"},
                           {"透明标签_右边", "编辑框_右边"},
                           {"透明标签_底边", "编辑框_底边"}};
  LONG above = 0;  // the bottom of the box above
  for (const auto& row : rows) {
    const RECT label = ScreenRect(config_[row[0]]), box = ScreenRect(config_[row[1]]);
    if (above) {
      EXPECT_GE(label.top, above) << row[0];
    }
    EXPECT_LE(label.bottom, box.top) << row[0];
    above = box.bottom;
    HDC dc = GetDC(config_[row[0]].hwnd());
    SelectObject(dc, reinterpret_cast<HFONT>(config_[row[0]].Send(WM_GETFONT)));
    SIZE text{};
    GetTextExtentPoint32W(dc, L"左边", 2, &text);
    ReleaseDC(config_[row[0]].hwnd(), dc);
    EXPECT_LE(text.cy, label.bottom - label.top) << row[0];
  }
}

// The edge boxes, which take no typing, have the window's ground; the key
// boxes are fields of their own colour.
TEST_F(CaptureSetupTest, TheEdgeBoxesLookReadOnly) {
  config_.Load();
  PauseProcessingEvents(200);
  const auto ground = [&](const char* name) {
    const RECT r = ScreenRect(config_[name]);
    return ScreenPixel({r.right - 5, (r.top + r.bottom) / 2});  // right of any text
  };
  for (const char* edge : {"编辑框_左边", "编辑框_顶边", "编辑框_右边", "编辑框_底边"}) {
    EXPECT_EQ(ground(edge), GetSysColor(COLOR_BTNFACE)) << edge;
  }
  EXPECT_EQ(ground("编辑框_APIKEY"), RGB(128, 128, 128));
  // What the boxes under 右边 and 底边 hold.
  for (const char* name : {"透明标签_右边", "编辑框_右边"}) {
    EXPECT_NE(config_[name].ToolTip().find("宽度"), std::string::npos) << name;
  }
  for (const char* name : {"透明标签_底边", "编辑框_底边"}) {
    EXPECT_NE(config_[name].ToolTip().find("高度"), std::string::npos) << name;
  }
  // The mouse passes through the box to the window; the tip shows all the same.
  const RECT box = ScreenRect(config_["编辑框_右边"]);
  Xdotool(L"mousemove " + Num((box.left + box.right) / 2) + L" " + Num((box.top + box.bottom) / 2));
  EXPECT_EQ(test::ShownToolTip(), L"右边：截图范围的宽度（像素）");
  Xdotool(L"mousemove 5 5");
}

TEST_F(CaptureSetupTest, SavingKeepsARecordTheWindowDoesNotShow) {
  ASSERT_TRUE(WriteWholeFile(SettingsPath(), "接口：http://127.0.0.1:9*左边1*公告：http://h/p*"));
  config_.Load();
  config_["按钮_保存配置"].Send(BM_CLICK);
  EXPECT_EQ(ReadCaptureSettings(SettingsPath()).apiBase, "http://127.0.0.1:9");
  EXPECT_EQ(ReadCaptureSettings(SettingsPath()).announcementUrl, "http://h/p");
  // The window says what the file names, and that plain http gets no keys.
  EXPECT_EQ(config_["透明标签_地址"].Text(), "识别接口不是 https:// 地址，未使用：http://127.0.0.1:9\r\n公告页：http://h/p");
}

TEST_F(CaptureSetupTest, WithoutAFileEveryBoxIsEmptyAndSavingWritesEveryMarker) {
  config_.Load();
  for (const std::string& edge : Edges()) EXPECT_EQ(edge, "");
  config_["按钮_保存配置"].Send(BM_CLICK);
  EXPECT_EQ(ReadWholeFile(SettingsPath()), "左边*\r\n顶边*\r\n右边*\r\n底边*\r\nAPK：*\r\nSK：*\r\n");
  // Saved, and what Home would still ask for is said now.
  EXPECT_EQ(Box("透明标签_保存结果"), "已保存，但还没有选取截图范围");
}

TEST_F(CaptureSetupTest, TestCaptureAsksForARectangleFirst) {
  config_.Load();
  struct Case {
    const char *left, *top, *width, *height;
  } cases[] = {
      {"", "10", "10", "10"},
      {"0", "0", "0", "10"},   // no width
      {"0", "0", "10", "-3"},  // no height
      {"0", "0", "abc", "10"},
  };
  for (const Case& c : cases) {
    config_["编辑框_左边"].SetText(c.left);
    config_["编辑框_顶边"].SetText(c.top);
    config_["编辑框_右边"].SetText(c.width);
    config_["编辑框_底边"].SetText(c.height);
    test::MessageBoxCloser closer;
    config_["按钮_测试截图"].Send(BM_CLICK);
    EXPECT_EQ(closer.Text(), L"请先选取截图范围") << c.left << "," << c.top << "," << c.width << "," << c.height;
  }
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ToUtf16(ScreenshotPath(), CodePage::kGbk))));
}

TEST_F(CaptureSetupTest, TestCaptureWritesAndShowsThePicture) {
  config_.Load();
  const POINT at{900, 500};
  test::ColourWindow window({at.x, at.y, at.x + 60, at.y + 40}, RGB(255, 0, 0), RGB(0, 0, 255));
  config_.SetEdges({at.x, at.y, 60, 40});
  config_["按钮_测试截图"].Send(BM_CLICK);
  const std::string file = ReadWholeFile(ScreenshotPath());
  EXPECT_EQ(file, CaptureScreenToBmp(at.x, at.y, 60, 40));
  ASSERT_TRUE(ReadBmpGeometry(file));
  EXPECT_EQ(ReadBmpGeometry(file)->width, 60);
  EXPECT_TRUE(config_["图片框1"].HasPicture());

  // A capture that fails leaves no stale picture behind.
  config_.SetEdges({0, 0, 20000, 20000});
  config_["按钮_测试截图"].Send(BM_CLICK);
  EXPECT_FALSE(config_["图片框1"].HasPicture());
  EXPECT_EQ(ReadWholeFile(ScreenshotPath()), "");
}

TEST_F(CaptureSetupTest, TheApplyLinkOpensTheProductPage) {
  config_.Load();
  config_["透明标签_申请"].Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(opened_, kOcrProductPage);
}

TEST_F(CaptureSetupTest, TheOverlayCoversTheScreenTranslucentAndOnTop) {
  config_.Load();
  OpenSelector();
  HWND overlay = Selector().window().hwnd();
  RECT r;
  GetWindowRect(overlay, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(r.bottom, GetSystemMetrics(SM_CYSCREEN));
  BYTE alpha = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(overlay, nullptr, &alpha, nullptr));
  EXPECT_EQ(alpha, 70);
  EXPECT_EQ(GetWindowLongPtrW(overlay, GWL_EXSTYLE) & ~WS_EX_TOPMOST, WS_EX_LAYERED);
  EXPECT_TRUE(GetWindowLongPtrW(overlay, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_FALSE(Selector()["外形框1"].Visible());
  EXPECT_FALSE(Selector()["外形框12"].Visible());

  // A second click on 选取范围 shows the same overlay.
  OpenSelector();
  EXPECT_EQ(Selector().window().hwnd(), overlay);
  int overlays = 0;
  for (HWND w = FindWindowW(nullptr, L"选取范围"); w; w = FindWindowExW(nullptr, w, nullptr, L"选取范围")) ++overlays;
  EXPECT_EQ(overlays, 1);
}

TEST_F(CaptureSetupTest, DraggingMarksTheFrameEitherWay) {
  config_.Load();
  OpenSelector();
  Drag({100, 50}, {300, 200});
  EXPECT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  // The reverse drag, on a fresh overlay (on this one it would start on the
  // frame's bottom-right handle).
  Xdotool(L"key Escape");
  ASSERT_TRUE(WaitFor([&] { return !Selector().window().Loaded(); }));
  OpenSelector();
  Drag({300, 200}, {100, 50});
  EXPECT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  EXPECT_TRUE(Selector()["外形框1"].Visible());
  struct Expected {
    const char* handle;
    LONG x, y;
  } handles[] = {{"外形框12", 300, 200}, {"外形框7", 300, 121}, {"外形框4", 92, 117}, {"外形框5", 192, 42},
                 {"外形框8", 192, 200},  {"外形框2", 92, 42},   {"外形框3", 92, 200}, {"外形框6", 300, 42}};
  for (const Expected& e : handles) {
    const RECT r = ScreenRect(Selector()[e.handle]);
    EXPECT_EQ(r.left, e.x) << e.handle;
    EXPECT_EQ(r.top, e.y) << e.handle;
  }

  // A release over the frame still ends the drag.
  Drag({500, 400}, {150, 100});
  EXPECT_TRUE(FrameBecomes(Rect{150, 100, 350, 300}));

  // A click without moving makes the frame 0 x 0 where it was; a quick second
  // press, which arrives as a double-click, starts a new drag.
  Xdotool(L"mousemove 600 500 click 1 mousedown 1 sleep 0.1 mousemove 650 540 sleep 0.1 mousemove 700 580 sleep 0.1 mouseup 1");
  EXPECT_TRUE(FrameBecomes(Rect{600, 500, 100, 80}));
}

TEST_F(CaptureSetupTest, TheHandlesAndTheFrameResizeAndMoveIt) {
  config_.Load();
  OpenSelector();
  Drag({100, 50}, {300, 200});
  ASSERT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  // The bottom-right handle, grabbed in its middle.
  Drag({304, 204}, {354, 234});
  EXPECT_TRUE(FrameBecomes(Rect{100, 50, 250, 180}));
  EXPECT_EQ(ScreenRect(Selector()["外形框12"]).left, 350);
  EXPECT_EQ(ScreenRect(Selector()["外形框12"]).top, 230);
  // The left handle (at 92, 132): the left edge follows, the right stays.
  Drag({96, 136}, {146, 136});
  EXPECT_TRUE(FrameBecomes(Rect{150, 50, 200, 180}));
  // The frame itself moves.
  Drag({250, 150}, {290, 180});
  EXPECT_TRUE(FrameBecomes(Rect{190, 80, 200, 180}));
  // Small regions can be marked: the bottom-right handle, nearly onto the corner.
  Drag({394, 264}, {198, 87});
  EXPECT_TRUE(FrameBecomes(Rect{190, 80, 4, 3}));
}

// What the screen shows after the frame grows and moves: no line of an
// earlier frame, the frame's own outline, and every handle. (Xvfb shows the
// overlay opaque, so the screen is what it draws.)
TEST_F(CaptureSetupTest, TheOverlayRedrawsCleanly) {
  config_.Load();
  OpenSelector();
  const COLORREF ground = GetSysColor(COLOR_BTNFACE), red = RGB(255, 0, 0), black = RGB(0, 0, 0);
  const auto clean = [&](const char* step, Rect frame, std::vector<POINT> formerLines) {
    PauseProcessingEvents(200);
    for (POINT p : formerLines) EXPECT_EQ(ScreenPixel(p), ground) << step << ": " << p.x << "," << p.y;
    // The outline, 2 pixels wide, on every side.
    const LONG right = frame.left + frame.width - 1, bottom = frame.top + frame.height - 1;
    const LONG midX = frame.left + frame.width / 2, midY = frame.top + frame.height / 2;
    for (POINT p : {POINT{frame.left, midY}, POINT{right, midY}, POINT{midX, frame.top}, POINT{midX, bottom}}) {
      EXPECT_EQ(ScreenPixel(p), red) << step << ": outline at " << p.x << "," << p.y;
    }
    for (const char* handle : {"外形框2", "外形框3", "外形框4", "外形框5", "外形框6", "外形框7", "外形框8", "外形框12"}) {
      const RECT r = ScreenRect(Selector()[handle]);
      EXPECT_EQ(ScreenPixel({r.left, r.top}), black) << step << ": " << handle;
      EXPECT_EQ(ScreenPixel({r.right - 1, r.bottom - 1}), black) << step << ": " << handle;
    }
  };
  Drag({100, 50}, {300, 200});
  ASSERT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  clean("drawn", {100, 50, 200, 150}, {});
  // Grown from the bottom-right handle: the old right and bottom edges now
  // lie inside the frame.
  Drag({304, 204}, {354, 234});
  ASSERT_TRUE(FrameBecomes(Rect{100, 50, 250, 180}));
  clean("grown", {100, 50, 250, 180}, {{299, 120}, {298, 120}, {200, 199}, {200, 198}});
  // Moved down and right: the handles leave the places the frame now covers.
  Drag({250, 150}, {290, 180});
  ASSERT_TRUE(FrameBecomes(Rect{140, 80, 250, 180}));
  clean("moved", {140, 80, 250, 180}, {{100, 120}, {101, 120}, {200, 50}, {200, 51}});
  // Shrunk from the bottom-right handle: the strip it gives up is ground again.
  Drag({394, 264}, {294, 204});
  ASSERT_TRUE(FrameBecomes(Rect{140, 80, 150, 120}));
  clean("shrunk", {140, 80, 150, 120}, {{389, 150}, {388, 150}, {250, 259}, {250, 258}});
}

TEST_F(CaptureSetupTest, DoubleClickingTheFrameCapturesWhatLiesBeneath) {
  config_.Load();
  test::ColourWindow game({100, 50, 300, 200}, RGB(255, 0, 0), RGB(0, 0, 255));
  OpenSelector();
  Drag({100, 50}, {300, 200});
  ASSERT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  Xdotool(L"mousemove 200 120 click --repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitFor([&] { return !Selector().window().Visible(); }));
  EXPECT_TRUE(Selector().window().Loaded());
  EXPECT_EQ(Edges(), (std::vector<std::string>{"100", "50", "200", "150"}));
  // The overlay was hidden before the capture: the picture is the window
  // beneath, not the overlay's grey.
  const std::string file = ReadWholeFile(ScreenshotPath());
  const auto g = ReadBmpGeometry(file);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 200);
  EXPECT_EQ(g->height, 150);
  EXPECT_EQ(file.substr(54, 4), std::string("\xFF\x00\x00\x00", 4));  // bottom row: blue
  EXPECT_EQ(file.substr(file.size() - 4), std::string("\x00\x00\xFF\x00", 4));  // top row: red
  // The preview shows it at once, without 测试截图.
  EXPECT_TRUE(config_["图片框1"].HasPicture());
  // Nothing is saved until 保存配置.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ToUtf16(SettingsPath(), CodePage::kGbk))));

  // Reopened, it shows the frame where it was left; moved partly off the
  // left edge, the frame gives a negative left edge.
  OpenSelector();
  EXPECT_TRUE(Selector()["外形框1"].Visible());
  EXPECT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  Drag({200, 120}, {50, 120});
  ASSERT_TRUE(FrameBecomes(Rect{-50, 50, 200, 150}));
  Xdotool(L"mousemove 20 120 click --repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitFor([&] { return !Selector().window().Visible(); }));
  EXPECT_EQ(Edges(), (std::vector<std::string>{"-50", "50", "200", "150"}));
}

// Escape leaves the rectangle as it was, and the status line says so and
// how a frame is taken.
TEST_F(CaptureSetupTest, EscapeDestroysTheOverlayAndItStartsAfresh) {
  config_.Load();
  config_.SetEdges({1, 2, 30, 40});
  OpenSelector();
  Drag({100, 50}, {300, 200});
  ASSERT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  Xdotool(L"key Escape");
  ASSERT_TRUE(WaitFor([&] { return !Selector().window().Loaded(); }));
  EXPECT_EQ(Edges(), (std::vector<std::string>{"1", "2", "30", "40"}));
  EXPECT_EQ(Box("透明标签_保存结果"), "未改动范围：要取用红框，请在框内双击");
  OpenSelector();
  EXPECT_FALSE(Selector()["外形框1"].Visible());
  EXPECT_TRUE(FrameBecomes(Rect{80, 40, 192, 136}));
}

TEST_F(CaptureSetupTest, ClosingTheConfigurationWindowRemovesTheOverlay) {
  int created = 0;
  auto onCreated = Selector().window().onCreated;
  Selector().window().onCreated = [&] {
    ++created;
    onCreated();
  };
  config_.Load();
  PostMessageW(config_.window().hwnd(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !config_.window().Loaded(); }));
  EXPECT_EQ(created, 0);  // none is made just to be destroyed

  config_.Load();
  OpenSelector();
  PostMessageW(config_.window().hwnd(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !config_.window().Loaded(); }));
  EXPECT_FALSE(Selector().window().Loaded());
  EXPECT_FALSE(FindWindowW(nullptr, L"选取范围"));
  EXPECT_EQ(created, 1);
}

// The overlay closed by a double-click or by Escape hands the front back to
// the configuration window, not to the main window it was opened from, even
// one that is topmost.
TEST_F(CaptureSetupTest, TheConfigurationComesBackInFrontWhenTheOverlayCloses) {
  StandInMainWindow main;
  config_.window().SetOwner(main.hwnd());
  config_.Load();
  HWND config = config_.window().hwnd();
  ASSERT_TRUE(Above(config, main.hwnd()));
  OpenSelector();
  Drag({100, 50}, {300, 200});
  ASSERT_TRUE(FrameBecomes(Rect{100, 50, 200, 150}));
  Xdotool(L"mousemove 200 120 click --repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitFor([&] { return !Selector().window().Visible(); }));
  PauseProcessingEvents(300);
  EXPECT_EQ(GetForegroundWindow(), config);
  EXPECT_TRUE(Above(config, main.hwnd()));

  SetForegroundWindow(main.hwnd());
  OpenSelector();
  Xdotool(L"key Escape");
  ASSERT_TRUE(WaitFor([&] { return !Selector().window().Loaded(); }));
  PauseProcessingEvents(300);
  EXPECT_EQ(GetForegroundWindow(), config);
  EXPECT_TRUE(Above(config, main.hwnd()));
}

// 截图配置 opens beside the main window, on the side with room on its
// monitor, so that a Home run answers in sight; in front of it as ever.
TEST_F(CaptureSetupTest, TheConfigurationOpensBesideItsOwner) {
  StandInMainWindow main;
  const LONG screen = GetSystemMetrics(SM_CXSCREEN);
  struct Case {
    const char* name;
    LONG ownerLeft;
    bool right;  // opens on the owner's right
  } cases[] = {
      {"near the left edge", 20, true},
      {"near the right edge", screen - 320, false},
  };
  for (const Case& c : cases) {
    MoveWindow(main.hwnd(), c.ownerLeft, 200, 300, 400, TRUE);
    config_.window().SetOwner(main.hwnd());
    config_.Load();
    RECT owner, config, overlap;
    GetWindowRect(main.hwnd(), &owner);
    GetWindowRect(config_.window().hwnd(), &config);
    EXPECT_FALSE(IntersectRect(&overlap, &owner, &config))
        << c.name << ": " << config.left << "," << config.top << " " << config.right << "," << config.bottom;
    EXPECT_EQ(c.right ? config.left : config.right, c.right ? owner.right : owner.left) << c.name;
    EXPECT_GE(config.left, 0) << c.name;
    EXPECT_LE(config.right, screen) << c.name;
    EXPECT_TRUE(Above(config_.window().hwnd(), main.hwnd())) << c.name;
    config_.window().Destroy();
  }
}

// The secret key shows masked once saved, and when the window opens with one
// saved: two keys of one length then look alike. 显示 shows it as typed.
TEST_F(CaptureSetupTest, TheSecretKeyIsMaskedOnceSaved) {
  ui::Control& key = config_["编辑框_SECRETKEY"];
  ui::Control& show = config_["选择框_显示"];
  const auto drawn = [&] {
    RedrawWindow(key.hwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    PauseProcessingEvents(100);
    const RECT r = ScreenRect(key);
    return CaptureScreenToBmp(r.left, r.top, r.right - r.left, r.bottom - r.top);
  };
  config_.Load();
  // None saved yet: what is typed shows.
  EXPECT_FALSE(key.Masked());
  EXPECT_TRUE(show.Checked());
  key.SetText("sk-123");
  const std::string typed = drawn();
  config_["按钮_保存配置"].Send(BM_CLICK);
  EXPECT_TRUE(key.Masked());
  EXPECT_FALSE(show.Checked());
  EXPECT_EQ(key.Text(), "sk-123");
  const std::string masked = drawn();
  EXPECT_NE(masked, typed);
  key.SetText("QW#987");
  EXPECT_EQ(drawn(), masked);
  key.SetText("sk-123");
  // 显示 shows it as typed, and hides it again.
  show.Send(BM_CLICK);
  EXPECT_FALSE(key.Masked());
  EXPECT_EQ(drawn(), typed);
  show.Send(BM_CLICK);
  EXPECT_TRUE(key.Masked());
  // Opened again with the key saved, it is masked from the start.
  config_.window().Destroy();
  config_.Load();
  EXPECT_EQ(key.Text(), "sk-123");
  EXPECT_TRUE(key.Masked());
  EXPECT_FALSE(show.Checked());
  EXPECT_EQ(ReadCaptureSettings(SettingsPath()).secretKey, "sk-123");
}

// The service reads no side under 15 pixels: such a frame is not taken, and
// the overlay says why beside it; a frame of 15 x 15 is.
TEST_F(CaptureSetupTest, AFrameTooSmallIsNotTaken) {
  config_.Load();
  OpenSelector();
  Drag({100, 50}, {114, 80});
  ASSERT_TRUE(FrameBecomes(Rect{100, 50, 14, 30}));
  Xdotool(L"mousemove 107 65 click --repeat 2 --delay 80 1");
  ui::Control& note = Selector()["标签_提示"];
  ASSERT_TRUE(WaitFor([&] { return note.Visible(); }));
  EXPECT_EQ(note.Text(), "范围太小：宽和高都至少要15像素，请拖大一些再双击");
  EXPECT_GT(ScreenRect(note).top, 80);  // under the frame, not over it
  EXPECT_TRUE(Selector().window().Visible());
  EXPECT_EQ(Edges(), (std::vector<std::string>{"", "", "", ""}));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(ToUtf16(ScreenshotPath(), CodePage::kGbk))));

  // The next drag takes the note away; 15 x 15 is enough.
  Drag({200, 100}, {215, 115});
  ASSERT_TRUE(FrameBecomes(Rect{200, 100, 15, 15}));
  EXPECT_FALSE(note.Visible());
  Xdotool(L"mousemove 207 107 click --repeat 2 --delay 80 1");
  ASSERT_TRUE(WaitFor([&] { return !Selector().window().Visible(); }));
  EXPECT_EQ(Edges(), (std::vector<std::string>{"200", "100", "15", "15"}));
}

}  // namespace
}  // namespace yz
