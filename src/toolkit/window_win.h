// Windows built from layout tables. A Window owns its controls; one window
// procedure links each HWND to its object and raises typed events, always on
// the UI thread. Texts are GBK, like every text of the tool; the controls are
// the system's wide ones, so Chinese shows whatever the ANSI code page is.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/geometry.h"

namespace yz::ui {

enum class Kind { EditBox, TransparentLabel, Label, Button, CheckBox, PictureBox, ShapeBox, ProgressBar };

inline constexpr COLORREF kDefaultColor = CLR_INVALID;

// System cursors by their resource numbers (the IDC_ values).
enum class Cursor : WORD {
  kDefault = 0,  // the class's own
  kArrow = 32512,
  kSizeNwse = 32642,
  kSizeNesw = 32643,
  kSizeWe = 32644,
  kSizeNs = 32645,
};

struct Font {
  std::string_view face = "微软雅黑";
  int height = 12;  // character height in layout pixels
  int weight = FW_NORMAL;
  bool underline = false;
};

// One control of a layout: positions and sizes in client pixels at 96 DPI
// (physical pixels in a window that is not scaled).
struct ControlLayout {
  std::string_view name;
  Kind kind;
  int left, top, width, height;
  std::string_view text = {};
  Font font = {};
  COLORREF textColor = kDefaultColor;
  COLORREF backColor = kDefaultColor;
  bool visible = true;
  // A disabled edit box takes no typing, focus or scrolling, yet keeps its
  // colours (a system-disabled one would grey its text).
  bool enabled = true;
  bool multiLine = false;  // edit boxes: several lines, wrapped at words
  bool tabStop = false;
  bool clickable = false;  // labels: raise onLeftButtonDown
  int maxLength = 0;       // edit boxes: most GBK bytes held, 0 for no limit
  // Shape boxes: filled with the button face and outlined inside their
  // bounds; the system can size them down to 1 x 1.
  COLORREF outlineColor = RGB(0, 0, 0);
  int outlineWidth = 1;
  Cursor cursor = Cursor::kDefault;  // shown while the mouse is over the control
};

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
};

// A point in screen coordinates, physical pixels.
using ScreenPoint = POINT;

class Window;

class Control {
 public:
  Control(Window& window, const ControlLayout& layout, int id);
  ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const ControlLayout& layout() const { return layout_; }
  HWND hwnd() const { return hwnd_; }

  std::string Text() const;
  // Replaces the text; an edit box's maximum length cuts it on a character.
  void SetText(std::string_view text);
  // Inserts at the end and scrolls there, within the maximum length.
  void AppendText(std::string_view text);
  bool Checked() const;
  void SetChecked(bool checked);
  bool Visible() const;
  void SetVisible(bool visible);
  void SetProgress(int minimum, int maximum, int position);
  // Position and size in the window's layout units, relative to its client area.
  Rect Bounds() const;
  void SetBounds(int left, int top, int width, int height);
  void MoveTo(int left, int top);  // keeps the size
  // Picture boxes: shows the BMP file's picture, scaled down to fit and
  // centred; bytes that are no such file clear the box. False when cleared.
  bool SetPicture(std::string_view bmpFile);
  bool HasPicture() const { return picture_ != nullptr; }
  // The text shown while the mouse rests on the control; empty removes it.
  void SetToolTip(std::string_view text);
  std::string ToolTip() const { return toolTip_; }
  // Sends a message to the control.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  std::function<void()> onTextChanged;     // edit boxes
  std::function<void()> onClicked;         // buttons and check boxes
  std::function<void()> onFeedback;        // labels: raised by a hot key
  std::function<void()> onLeftButtonDown;  // clickable labels and shape boxes
  std::function<void()> onDoubleClicked;   // shape boxes

 private:
  friend class Window;
  void Create();
  void Place();  // moves and sizes the control and sets its font at the window's DPI
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void Paint();  // shape and picture boxes draw themselves

  Window& window_;
  ControlLayout layout_;
  int id_;
  HWND hwnd_ = nullptr;
  HFONT font_ = nullptr;
  HBRUSH backBrush_ = nullptr;
  HBITMAP picture_ = nullptr;
  SIZE pictureSize_{};
  std::string toolTip_;
};

class Window {
 public:
  explicit Window(WindowLayout layout);
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Creates and shows the window, not modal; a window already loaded is
  // brought to the front instead.
  void Load();
  bool Loaded() const { return hwnd_ != nullptr; }
  void Destroy();
  HWND hwnd() const { return hwnd_; }

  // The control of that name in the layout; the names are fixed, so an
  // unknown one is a programming error and ends the process.
  Control& operator[](std::string_view name);

  // Outer height in layout pixels.
  void SetHeight(int height);
  int Height() const { return height_; }
  // Outer position and size, in layout units on the screen.
  void SetBounds(int left, int top, int width, int height);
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

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ControlColor(HDC dc, HWND child, bool edit);
  Control* ById(int id);
  Control* ByHandle(HWND hwnd);
  void PlaceAll();
  friend class Control;
  HWND ToolTips();  // the window's tool-tip control, made when first needed

  WindowLayout layout_;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<std::pair<int, Control*>> hotKeys_;
  HWND hwnd_ = nullptr;
  HWND lastFocus_ = nullptr;  // the control that had the focus when the window was left
  HWND toolTips_ = nullptr;   // made with the first tool tip
  bool pressing_ = false;     // between a background press and its release
  int height_;
  int dpi_ = 96;
};

// Whether the window handles its own keys (see Window::onKeyDown).
bool WantsOwnKeys(HWND window);

// The face of the font the controls use: the layout's face when it can draw
// Chinese, else the first installed face that can.
std::wstring ChineseFace(std::string_view wanted);

// Whether a font of that face has a glyph for every character of text.
bool FaceHasGlyphs(const std::wstring& face, const std::wstring& text);

}  // namespace yz::ui
