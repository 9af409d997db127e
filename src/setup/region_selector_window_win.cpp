#include "setup/region_selector_window_win.h"

#include <array>

#include "app/translucency_win.h"
#include "ocr/capture_win.h"
#include "ocr/screenshot_file.h"
#include "setup/capture_config_window_win.h"
#include "toolkit/runtime.h"
#include "toolkit/ui_win.h"

namespace yz {
namespace {

using ui::Kind;

constexpr std::string_view kFrame = "外形框1";
constexpr int kHandleSize = 8;
// The system command that runs the move-or-size loop: SC_SIZE plus the
// WMSZ_ edge 1 to 8, or plus 9 to move.
constexpr WPARAM kMoveFrame = 0xF009;

struct HandleBox {
  std::string_view name;
  Handle handle;
  WPARAM command;
  ui::Cursor cursor;
};

// In the order the boxes are shown and hidden.
constexpr std::array<HandleBox, kHandleCount> kHandleBoxes = {{
    {"外形框2", Handle::kTopLeft, 0xF004, ui::Cursor::kSizeNwse},
    {"外形框3", Handle::kBottomLeft, 0xF007, ui::Cursor::kSizeNesw},
    {"外形框4", Handle::kLeft, 0xF001, ui::Cursor::kSizeWe},
    {"外形框5", Handle::kTop, 0xF003, ui::Cursor::kSizeNs},
    {"外形框6", Handle::kTopRight, 0xF005, ui::Cursor::kSizeNesw},
    {"外形框7", Handle::kRight, 0xF002, ui::Cursor::kSizeWe},
    {"外形框8", Handle::kBottom, 0xF006, ui::Cursor::kSizeNs},
    {"外形框12", Handle::kBottomRight, 0xF008, ui::Cursor::kSizeNwse},
}};

// After hiding the overlay the windows beneath need a moment to draw
// themselves again before the screen is copied.
constexpr int kRepaintMs = 60;

ui::WindowLayout RegionSelectorLayout() {
  ui::WindowLayout layout{.name = "RegionSelectorWindow", .title = "选取范围", .width = 380, .height = 250,
                          .controls = {}, .borderless = true, .scaled = false, .topmost = true};
  layout.controls.push_back({.name = kFrame, .kind = Kind::ShapeBox, .left = 80, .top = 40, .width = 192,
                             .height = 136, .outlineColor = RGB(255, 0, 0), .outlineWidth = 2, .cursor = ui::Cursor::kArrow});
  for (const HandleBox& box : kHandleBoxes) {
    layout.controls.push_back({.name = box.name, .kind = Kind::ShapeBox, .left = 0, .top = 0, .width = kHandleSize,
                               .height = kHandleSize, .cursor = box.cursor});
  }
  return layout;
}

}  // namespace

RegionSelectorWindow::RegionSelectorWindow(CaptureConfigWindow& config, const std::string& runDirectory)
    : config_(config), runDirectory_(runDirectory), window_(RegionSelectorLayout()) {
  window_.onCreated = [this] { OnCreated(); };
  window_.onLeftButtonDown = [this](ui::ScreenPoint p) { press_ = {p.x, p.y}; };
  window_.onLeftButtonUp = [this](ui::ScreenPoint p) { Release({p.x, p.y}); };
  window_.onKeyDown = [this](UINT key) {
    if (key == VK_ESCAPE) window_.Destroy();
  };
  window_[kFrame].onLeftButtonDown = [this] { Track(kMoveFrame); };
  window_[kFrame].onDoubleClicked = [this] { TakeFrame(); };
  for (const HandleBox& box : kHandleBoxes) {
    window_[box.name].onLeftButtonDown = [this, command = box.command] { Track(command); };
  }
}

void RegionSelectorWindow::Open() {
  window_.Load();  // creates it, or shows it again where it was left
  window_.Show();
}

Point RegionSelectorWindow::Origin() const {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
}

void RegionSelectorWindow::OnCreated() {
  const Point origin = Origin();
  window_.SetBounds(origin.x, origin.y, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  SetBoxesVisible(false);
  SetWindowTranslucency(window_.hwnd(), kAlpha);
  LayoutHandles();
}

void RegionSelectorWindow::SetBoxesVisible(bool visible) {
  window_[kFrame].SetVisible(visible);
  for (const HandleBox& box : kHandleBoxes) window_[box.name].SetVisible(visible);
}

Rect RegionSelectorWindow::Frame() {
  Rect frame = window_[kFrame].Bounds();
  const Point origin = Origin();
  frame.left += origin.x;
  frame.top += origin.y;
  return frame;
}

void RegionSelectorWindow::Release(Point release) {
  SetBoxesVisible(true);
  const Point origin = Origin();
  const Rect frame = FrameFromDrag({press_.x - origin.x, press_.y - origin.y},
                                   {release.x - origin.x, release.y - origin.y}, window_[kFrame].Bounds());
  window_[kFrame].SetBounds(frame.left, frame.top, frame.width, frame.height);
  LayoutHandles();
}

void RegionSelectorWindow::Track(WPARAM command) {
  window_[kFrame].Send(WM_SYSCOMMAND, command, 0);
  LayoutHandles();
}

void RegionSelectorWindow::LayoutHandles() {
  const std::array<Point, kHandleCount> at = HandlePositions(window_[kFrame].Bounds(), kHandleSize, kHandleSize);
  for (const HandleBox& box : kHandleBoxes) {
    const Point p = at[static_cast<int>(box.handle)];
    window_[box.name].MoveTo(p.x, p.y);
  }
}

void RegionSelectorWindow::TakeFrame() {
  const Rect frame = Frame();
  // Hidden first, so that the picture shows what lies beneath.
  window_.Hide();
  ui::PauseProcessingEvents(kRepaintMs);
  WriteScreenshotFile(PathIn(runDirectory_, kScreenshotFile),
                      CaptureScreenToBmp(frame.left, frame.top, frame.width, frame.height));
  config_.SetEdges(frame);
}

}  // namespace yz
