// The window skin under Wine: ApplySkin's calls, on a library that records
// them, and the real skin library (mapped from this program's resources, as
// the tool maps it) on windows of ui/: the theme's colours on windows
// that existed before and windows created after, button and focus states,
// colours the application chose, and controls that behave as before.
#include "skin/skin_host_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/files.h"
#include "skin/skin_theme.h"
#include "ui/gdi_win.h"
#include "ui/ui_thread_win.h"
#include "ui/window_win.h"

namespace yz {
namespace {

std::string Dll(const char* name) { return ReadWholeFile(RunDirectory() + "\\" + name + ".dll"); }

std::string Recorded(const InMemoryLibrary& recorder) {
  auto recorded = reinterpret_cast<const char* (*)()>(recorder.FindExport("RecordedCalls"));
  return recorded ? recorded() : "no RecordedCalls";
}

std::string AttachCall(std::string_view theme) {
  char call[128];
  std::snprintf(call, sizeof call, "SkinH_AttachRes(%llx, %d, null, 0, 0, 0);",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(theme.data())),
                static_cast<int>(theme.size()));
  return call;
}

TEST(ApplySkinTest, CallsTheThreeExportsInOrder) {
  InMemoryLibrary recorder;
  ASSERT_TRUE(recorder.LoadFromBytes(Dll("skin_recorder")));
  const std::string theme = "a theme of some length";
  ApplySkin(recorder, theme);
  EXPECT_EQ(Recorded(recorder),
            AttachCall(theme) + "SkinH_AdjustAero(255, 0, 0, 6, 0, 0, 0, 0, 0);SkinH_SetAero(1);");
  recorder.Unload();
}

TEST(ApplySkinTest, AMissingExportDoesNotStopTheOthers) {
  InMemoryLibrary recorder;
  ASSERT_TRUE(recorder.LoadFromBytes(Dll("skin_recorder_partial")));
  ASSERT_EQ(recorder.FindExport("SkinH_AdjustAero"), 0u);
  const std::string theme = "theme";
  ApplySkin(recorder, theme);
  EXPECT_EQ(Recorded(recorder), AttachCall(theme) + "SkinH_SetAero(1);");
  recorder.Unload();
}

TEST(ApplySkinTest, TheProgramCarriesTheLibraryAndATheme) {
  EXPECT_TRUE(skin::ParseTheme(SkinResource()));
  InMemoryLibrary library;
  ASSERT_TRUE(library.LoadFromBytes(SkinLibraryImage()));
  for (const char* name : {"SkinH_AttachRes", "SkinH_AdjustAero", "SkinH_SetAero"}) {
    EXPECT_NE(library.FindExport(name), 0u) << name;
  }
  // Never attached, so unmapping it leaves no window pointing into it.
  EXPECT_TRUE(library.Unload());
}

COLORREF Ref(skin::Color c) { return RGB(c.r, c.g, c.b); }

ui::WindowLayout TestLayout(std::string_view title) {
  using ui::Kind;
  return {.name = "SkinTestWindow",
          .title = title,
          .width = 260,
          .height = 240,
          .controls = {
              {.name = "按钮", .kind = Kind::Button, .left = 10, .top = 10, .width = 120, .height = 24,
               .text = "按钮", .tabStop = true},
              {.name = "选择框", .kind = Kind::CheckBox, .left = 10, .top = 44, .width = 100, .height = 16,
               .text = "选择", .tabStop = true},
              {.name = "编辑框", .kind = Kind::EditBox, .left = 10, .top = 70, .width = 120, .height = 24,
               .tabStop = true},
              {.name = "灰编辑框", .kind = Kind::EditBox, .left = 10, .top = 100, .width = 120, .height = 24,
               .textColor = ui::kBlack, .backColor = ui::kLightGrey},
              {.name = "标签", .kind = Kind::Label, .left = 10, .top = 130, .width = 100, .height = 16,
               .text = "标签"},
          }};
}

COLORREF ClientPixel(HWND hwnd, int x, int y) { return GetPixel(WindowDc(hwnd).get(), x, y); }

// A pixel of the window's border, where the edit frame is drawn.
COLORREF FramePixel(HWND hwnd, int x, int y) { return GetPixel(WindowDc(hwnd, WindowDc::kWholeWindow).get(), x, y); }

std::string Hex(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}

class SkinnedWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ui::Initialize();
    ASSERT_TRUE(SkinLibrary().LoadFromBytes(SkinLibraryImage()));
  }

  void Settle() { PauseProcessingEvents(100); }

  // The theme's colours where each control shows them.
  void ExpectThemed(ui::Window& window, const char* which) {
    const skin::Theme& t = *theme_;
    HWND hwnd = window.hwnd();
    EXPECT_EQ(Hex(ClientPixel(hwnd, 200, 200)), Hex(Ref(t.windowBack))) << which << ": window";
    EXPECT_EQ(Hex(ClientPixel(window["按钮"].hwnd(), 60, 3)), Hex(Ref(t.buttonFace))) << which << ": button face";
    const bool focused = GetFocus() == window["按钮"].hwnd();
    EXPECT_EQ(Hex(ClientPixel(window["按钮"].hwnd(), 60, 0)), Hex(Ref(focused ? t.editFocus : t.buttonFrame)))
        << which << ": button frame";
    EXPECT_EQ(Hex(ClientPixel(window["选择框"].hwnd(), 95, 2)), Hex(Ref(t.windowBack))) << which << ": check box";
    EXPECT_EQ(Hex(ClientPixel(window["标签"].hwnd(), 95, 2)), Hex(Ref(t.windowBack))) << which << ": label";
    EXPECT_EQ(Hex(FramePixel(window["编辑框"].hwnd(), 60, 0)), Hex(Ref(t.editFrame))) << which << ": edit frame";
    EXPECT_EQ(Hex(ClientPixel(window["编辑框"].hwnd(), 100, 5)), Hex(Ref(t.editBack))) << which << ": edit";
    // The application's own colour stays.
    EXPECT_EQ(Hex(ClientPixel(window["灰编辑框"].hwnd(), 100, 5)), Hex(ui::kLightGrey)) << which << ": grey edit";
  }

  const std::optional<skin::Theme> theme_ = skin::ParseTheme(SkinResource());
};

TEST_F(SkinnedWindowTest, WindowsFromBeforeAndAfterTheSkinShowTheTheme) {
  ASSERT_TRUE(theme_);
  ui::Window before(TestLayout("before"));
  before.Load();
  Settle();
  // Unskinned, the window has the system's colour.
  EXPECT_EQ(Hex(ClientPixel(before.hwnd(), 200, 200)), Hex(GetSysColor(COLOR_BTNFACE)));
  ApplySkin();
  ui::Window after(TestLayout("after"));
  after.Load();
  Settle();
  ExpectThemed(before, "created before");
  ExpectThemed(after, "created after");
}

TEST_F(SkinnedWindowTest, PressedButtonsAndFocusedEditsShowTheirState) {
  ASSERT_TRUE(theme_);
  ApplySkin();
  ui::Window window(TestLayout("states"));
  window.Load();
  Settle();
  HWND button = window["按钮"].hwnd();
  // The button paints itself at once when pressed; the skin paints over it.
  window["按钮"].Send(BM_SETSTATE, TRUE);
  EXPECT_EQ(Hex(ClientPixel(button, 60, 3)), Hex(Ref(theme_->buttonPressed)));
  window["按钮"].Send(BM_SETSTATE, FALSE);
  EXPECT_EQ(Hex(ClientPixel(button, 60, 3)), Hex(Ref(theme_->buttonFace)));

  HWND edit = window["编辑框"].hwnd();
  SetFocus(edit);
  Settle();
  EXPECT_EQ(Hex(FramePixel(edit, 60, 0)), Hex(Ref(theme_->editFocus)));
  SetFocus(button);
  Settle();
  EXPECT_EQ(Hex(FramePixel(edit, 60, 0)), Hex(Ref(theme_->editFrame)));
  EXPECT_EQ(Hex(ClientPixel(button, 60, 0)), Hex(Ref(theme_->editFocus)));  // the focused button's frame
}

TEST_F(SkinnedWindowTest, ControlsBehaveAsBefore) {
  ApplySkin();
  ui::Window window(TestLayout("behaviour"));
  int clicks = 0;
  window["按钮"].onClicked = [&] { ++clicks; };
  window.Load();
  Settle();
  window["按钮"].Send(BM_CLICK);
  EXPECT_EQ(clicks, 1);
  window["选择框"].Send(BM_CLICK);
  EXPECT_TRUE(window["选择框"].Checked());
  for (wchar_t c : std::wstring(L"ab")) window["编辑框"].Send(WM_CHAR, c, 1);
  EXPECT_EQ(window["编辑框"].Text(), "ab");
  EXPECT_EQ(window["按钮"].Text(), "按钮");
  // Tab still walks the controls that take the focus.
  EXPECT_EQ(GetNextDlgTabItem(window.hwnd(), window["按钮"].hwnd(), FALSE), window["选择框"].hwnd());
}

}  // namespace
}  // namespace yz
