/*
 * Runs the region selector overlay. The overlay holds a red frame, eight handle boxes and a hidden
 * note, all built from one layout table. A press and release on the background reshapes the frame
 * through FrameFromDrag. Pressing the frame or a handle hands the drag to the system's
 * move-or-size loop, and the handles are laid out again afterwards. A double-click checks the
 * size, hides the overlay, captures the frame to the run directory and passes frame and picture to
 * the configuration window. Control bounds are client coordinates, which are screen coordinates
 * minus the virtual screen's origin.
 */
#include "setup/region_selector_window_win.h"

#include <array>
#include <string>

#include "base/files.h"
#include "capture/screen_capture_win.h"
#include "capture/screenshot_file.h"
#include "settings/capture_settings.h"
#include "setup/capture_config_window_win.h"
#include "ui/translucency_win.h"
#include "ui/ui_thread_win.h"

namespace yz {
namespace {

using ui::Kind;

constexpr std::string_view kFrame = "外形框1";
constexpr std::string_view kNote = "标签_提示";
constexpr int kHandleSize = 8;
constexpr int kNoteWidth = 520, kNoteHeight = 26;
// The system command that runs the move-or-size loop: SC_SIZE plus the
// WMSZ_ edge to size from, or plus 9, one past the last edge, to move.
constexpr WPARAM kMoveFrame = SC_SIZE + WMSZ_BOTTOMRIGHT + 1;

// Ties each handle control to its slot in HandlePositions' result, the system size command its
// press starts, and the cursor shown over it.
struct HandleBox {
  std::string_view name;
  Handle handle;
  WPARAM command;
  ui::Cursor cursor;
};

// In the order the boxes are shown and hidden.
constexpr std::array<HandleBox, kHandleCount> kHandleBoxes = {{
    {"外形框2", Handle::kTopLeft, SC_SIZE + WMSZ_TOPLEFT, ui::Cursor::kSizeNwse},
    {"外形框3", Handle::kBottomLeft, SC_SIZE + WMSZ_BOTTOMLEFT, ui::Cursor::kSizeNesw},
    {"外形框4", Handle::kLeft, SC_SIZE + WMSZ_LEFT, ui::Cursor::kSizeWe},
    {"外形框5", Handle::kTop, SC_SIZE + WMSZ_TOP, ui::Cursor::kSizeNs},
    {"外形框6", Handle::kTopRight, SC_SIZE + WMSZ_TOPRIGHT, ui::Cursor::kSizeNesw},
    {"外形框7", Handle::kRight, SC_SIZE + WMSZ_RIGHT, ui::Cursor::kSizeWe},
    {"外形框8", Handle::kBottom, SC_SIZE + WMSZ_BOTTOM, ui::Cursor::kSizeNs},
    {"外形框12", Handle::kBottomRight, SC_SIZE + WMSZ_BOTTOMRIGHT, ui::Cursor::kSizeNwse},
}};

// After hiding the overlay the windows beneath need a moment to draw
// themselves again before the screen is copied.
constexpr int kRepaintMs = 60;

// The window's size and the frame's starting place apply only until OnCreated stretches the window
// over the virtual screen. The handle boxes sit at 0, 0 until LayoutHandles moves them.
ui::WindowLayout RegionSelectorLayout() {
  ui::WindowLayout layout{.name = "RegionSelectorWindow", .title = "选取范围", .width = 380, .height = 250,
                          .controls = {}, .borderless = true, .scaled = false, .topmost = true};
  layout.controls.push_back({.name = kFrame, .kind = Kind::ShapeBox, .left = 80, .top = 40, .width = 192,
                             .height = 136, .outlineColor = ui::kRed, .outlineWidth = 2, .cursor = ui::Cursor::kArrow});
  for (const HandleBox& box : kHandleBoxes) {
    layout.controls.push_back({.name = box.name, .kind = Kind::ShapeBox, .left = 0, .top = 0, .width = kHandleSize,
                               .height = kHandleSize, .cursor = box.cursor});
  }
  // Why a double-click did not take the frame; shown next to it.
  layout.controls.push_back({.name = kNote, .kind = Kind::Label, .left = 0, .top = 0, .width = kNoteWidth,
                             .height = kNoteHeight, .font = {.height = 18, .weight = FW_BOLD},
                             .textColor = ui::kRed, .visible = false});
  return layout;
}

}  // namespace

// frame_ and note_ are references into window_, so window_ must be constructed first; the member
// order in the class keeps that. handles_ is filled in table order, so handles_[k] always belongs
// to kHandleBoxes[k].
RegionSelectorWindow::RegionSelectorWindow(CaptureConfigWindow& config, const std::string& runDirectory)
    : config_(config),
      runDirectory_(runDirectory),
      window_(RegionSelectorLayout()),
      frame_(window_[kFrame]),
      note_(window_[kNote]) {
  for (const HandleBox& box : kHandleBoxes) handles_.push_back(&window_[box.name]);
  window_.onCreated = [this] { OnCreated(); };
  // The press is only recorded here; the frame changes when the button is released.
  window_.onLeftButtonDown = [this](ui::ScreenPoint p) {
    note_.SetVisible(false);
    press_ = {p.x, p.y};
  };
  window_.onLeftButtonUp = [this](ui::ScreenPoint p) { Release({p.x, p.y}); };
  window_.onKeyDown = [this](UINT key) {
    if (key != VK_ESCAPE) return;
    window_.Destroy();
    // Said there, and the window brought back: else the system hands the
    // front to another window, the main window as a rule.
    config_.KeepEdges();
  };
  frame_.onLeftButtonDown = [this] { Track(kMoveFrame); };
  frame_.onDoubleClicked = [this] { TakeFrame(); };
  for (size_t k = 0; k < kHandleBoxes.size(); ++k) {
    // Each lambda keeps its own copy of its box's command.
    handles_[k]->onLeftButtonDown = [this, command = kHandleBoxes[k].command] { Track(command); };
  }
}

void RegionSelectorWindow::Open() {
  window_.Load();  // creates it, or shows it again where it was left
  window_.Show();
}

Point RegionSelectorWindow::Origin() const {
  return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN)};
}

// Example: with the virtual screen's origin at (-1920, 0), screen x -1800 is client x 120. The
// boxes stay hidden until the first release.
void RegionSelectorWindow::OnCreated() {
  const Point origin = Origin();
  window_.SetBounds(origin.x, origin.y, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
  SetBoxesVisible(false);
  SetWindowTranslucency(window_.hwnd(), kAlpha);
  LayoutHandles();
}

void RegionSelectorWindow::SetBoxesVisible(bool visible) {
  frame_.SetVisible(visible);
  for (ui::Control* handle : handles_) handle->SetVisible(visible);
}

// Bounds are client coordinates; adding the origin gives the screen coordinates that the capture
// needs.
Rect RegionSelectorWindow::Frame() {
  Rect frame = frame_.Bounds();
  const Point origin = Origin();
  frame.left += origin.x;
  frame.top += origin.y;
  return frame;
}

// Both points are shifted by the same origin, so the frame's size is the screen distance between
// them. Showing the boxes here makes them appear after the first drag.
void RegionSelectorWindow::Release(Point release) {
  SetBoxesVisible(true);
  const Point origin = Origin();
  const Rect frame = FrameFromDrag({press_.x - origin.x, press_.y - origin.y},
                                   {release.x - origin.x, release.y - origin.y}, frame_.Bounds());
  frame_.SetBounds(frame.left, frame.top, frame.width, frame.height);
  LayoutHandles();
}

void RegionSelectorWindow::Track(WPARAM command) {
  note_.SetVisible(false);
  // Send returns only when the system loop ends, so the handles are laid out from the frame's
  // final bounds.
  frame_.Send(WM_SYSCOMMAND, command, 0);
  LayoutHandles();
}

void RegionSelectorWindow::LayoutHandles() {
  const std::array<Point, kHandleCount> at = HandlePositions(frame_.Bounds(), kHandleSize, kHandleSize);
  for (size_t k = 0; k < kHandleBoxes.size(); ++k) {
    // HandlePositions is indexed by Handle, while handles_ follows the table order, so the table's
    // handle field maps one to the other.
    const Point p = at[static_cast<int>(kHandleBoxes[k].handle)];
    handles_[k]->MoveTo(p.x, p.y);
  }
}

void RegionSelectorWindow::TakeFrame() {
  // The size check uses client bounds; only width and height matter, so the origin shift is not
  // needed here.
  if (!FrameLargeEnough(frame_.Bounds())) {
    ShowNote("范围太小：宽和高都至少要" + std::to_string(kMinCaptureSide) + "像素，请拖大一些再双击");
    return;
  }
  const Rect frame = Frame();
  // Hidden first, so that the picture shows what lies beneath.
  window_.Hide();
  PauseProcessingEvents(kRepaintMs);
  const std::string picture = CaptureScreenToBmp(frame.left, frame.top, frame.width, frame.height);
  WriteScreenshotFile(PathIn(runDirectory_, kScreenshotFile), picture);
  // The overlay stays hidden after the hand-off; Open shows it again with the frame where it was
  // left.
  config_.TakeMarkedFrame(frame, picture);
}

void RegionSelectorWindow::ShowNote(std::string_view text) {
  RECT client{};
  // A client rectangle's left and top are 0, so its right and bottom are the client's width and
  // height.
  GetClientRect(window_.hwnd(), &client);
  const Point at = NotePosition(frame_.Bounds(), kNoteWidth, kNoteHeight, client.right, client.bottom);
  note_.SetText(text);
  note_.MoveTo(at.x, at.y);
  note_.SetVisible(true);
}

}  // namespace yz
