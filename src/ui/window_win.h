// Windows built from layout tables. A Window owns its controls; one window
// procedure links each HWND to its object and raises typed events, always on
// the UI thread.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control_win.h"

namespace yz::ui {

struct WindowLayout {
  std::string_view name;
  std::string_view title;
  int width, height;  // the outer size at 96 DPI
  std::vector<ControlLayout> controls;
  // A popup without frame or title bar instead of a fixed captioned window.
  bool borderless = false;
  // False: every position and size, the window's own included, is in
  // physical pixels whatever the DPI (a window laid over the screen).
  bool scaled = true;
  bool topmost = false;
  // A frame the user can drag to resize the window, never below the
  // minimum size (SetMinimumSize; the layout's size until then).
  bool resizable = false;
};

// A point in screen coordinates, physical pixels.
using ScreenPoint = POINT;

class Window {
 public:
  explicit Window(WindowLayout layout);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates and shows the window, not modal; a window already loaded is
  // brought to the front instead.
  void Load();
  // The window it is made as an owned window of, at its next Load: it then
  // stays in front of its owner, a topmost owner too.
  void SetOwner(HWND owner) { owner_ = owner; }
  bool Loaded() const { return hwnd_ != nullptr; }
  void Destroy();
  HWND hwnd() const { return hwnd_; }

  // The control of that name in the layout; the names are fixed, so an
  // unknown one is a programming error and ends the process.
  Control& operator[](std::string_view name);

  // Outer height in layout pixels (a resizable window's thicker frame
  // comes on top: the client area is the same as without it).
  void SetHeight(int height);
  int Height() const { return height_; }
  int Width() const { return width_; }
  // Outer position and size, in layout units on the screen.
  void SetBounds(int left, int top, int width, int height);
  Rect Bounds() const;
  // The least outer size a resizable window takes, in layout pixels.
  void SetMinimumSize(int width, int height);
  // Shows the window and brings it to the front (above topmost windows too
  // when it is topmost), or hides it; it stays loaded either way.
  void Show();
  void Hide();
  bool Visible() const;
  void SetTopmost(bool topmost);
  bool Topmost() const;
  // Layout pixels to this window's physical pixels, and back.
  int Scale(int value) const { return layout_.scaled ? MulDiv(value, dpi_, 96) : value; }
  int Unscale(int value) const { return layout_.scaled ? MulDiv(value, 96, dpi_) : value; }
  int dpi() const { return dpi_; }

  // A system-wide hot key whose presses raise receiver's onFeedback.
  // Returns its identifier, 0 when the key is taken.
  int RegisterHotKey(Control& receiver, UINT modifiers, UINT virtualKey);
  // Gives the hot key of that identifier back; nothing for 0.
  void UnregisterHotKey(int id);
  // Keeps the window out of the screen's captures where the system can
  // (WDA_EXCLUDEFROMCAPTURE, Windows 10 2004 and later); whether it did.
  bool ExcludeFromCaptures();

  std::function<void()> onCreated;
  std::function<void()> onDestroying;
  // A left-button press on the background, outside every control. When set,
  // the press no longer drags the window: the mouse is captured until the
  // release, which raises onLeftButtonUp wherever it happens. A quick second
  // press (a double-click) counts as a press. Points are the message's own.
  std::function<void(ScreenPoint)> onLeftButtonDown;
  std::function<void(ScreenPoint)> onLeftButtonUp;
  // Keys pressed while the window itself has the focus. When set, the
  // window's keys are its own: Tab and Escape do not go to dialog navigation.
  std::function<void(UINT virtualKey)> onKeyDown;
  // A resizable window's size changed (Width, Height), by the user's drag
  // or by the program; its controls are where the layout put them until the
  // handler moves them.
  std::function<void()> onResized;
  // The user has ended moving or resizing the window.
  std::function<void()> onMovedOrSized;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ControlColor(HDC dc, HWND child, bool edit);
  Control* ById(int id);
  Control* ByHandle(HWND hwnd);
  void PlaceAll();
  // The outer size in physical pixels of a size in layout pixels.
  SIZE Outer(int width, int height) const { return {Scale(width) + frame_.cx, Scale(height) + frame_.cy}; }
  friend class Control;
  HWND ToolTips();  // the window's tool-tip control, made when first needed

  WindowLayout layout_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::pair<int, Control*>> hotKeys_;
  int hotKeysMade_ = 0;  // identifiers are never used twice
  HWND hwnd_ = nullptr;
  HWND owner_ = nullptr;
  HWND lastFocus_ = nullptr;  // the control that had the focus when the window was left
  HWND toolTips_ = nullptr;   // made with the first tool tip
  bool pressing_ = false;     // between a background press and its release
  // The size as a window with the fixed frame would have it: a resizable
  // window's frame adds frame_ to it.
  int width_, height_;
  SIZE frame_{};
  int minWidth_, minHeight_;
  int dpi_ = 96;
};

// Whether the window is one of this toolkit's windows, or is owned by one
// (their tool tips, message boxes and menus).
bool IsToolkitWindow(HWND window);

// Shows a menu of the items at the point on the screen, for the owner
// window, and returns when it closes: the index of the item chosen, nothing
// when none was. Items that are not enabled show greyed.
// The work area (the screen less the task bar) of the monitor nearest the
// rectangle, both in physical screen pixels; nothing when the system gives none.
std::optional<Rect> WorkAreaNearest(const RECT& screenRect);

struct MenuItem {
  std::string_view text;
  bool enabled = true;
};
std::optional<size_t> ChooseFromMenu(HWND owner, POINT screenPoint, const std::vector<MenuItem>& items);

}  // namespace yz::ui
