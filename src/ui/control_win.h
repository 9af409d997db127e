// The controls of the tool's windows, declared in layout tables. Texts are
// GBK, like every text of the tool; the controls are the system's wide ones,
// so Chinese shows whatever the ANSI code page is.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "ui/font_win.h"
#include "ui/gdi_win.h"

namespace yz::ui {

// A radio button is checked only by its window (SetChecked): the window
// knows which of its buttons go together.
// HotKeyBox: the system's hot-key control, which shows the key combination
// pressed in it (HKM_GETHOTKEY, HKM_SETHOTKEY) and raises onTextChanged.
enum class Kind {
  EditBox,
  TransparentLabel,
  Label,
  Button,
  CheckBox,
  RadioButton,
  PictureBox,
  ShapeBox,
  ProgressBar,
  HotKeyBox,
};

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

// The colours of the tool's layouts.
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kGrey = RGB(128, 128, 128);
inline constexpr COLORREF kLightGrey = RGB(192, 192, 192);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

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
  // An edit box that takes no typing, yet whose text can be selected and
  // copied (Ctrl+C, the right-click menu): it keeps its colours too.
  bool readOnly = false;
  bool multiLine = false;  // edit boxes: several lines, wrapped at words
  // Edit boxes of one line: each character may be shown as the system's
  // password mark instead (SetMasked); it starts masked. The text stays as
  // typed, and cannot be copied out while masked.
  bool password = false;
  bool tabStop = false;
  bool clickable = false;  // labels: raise onLeftButtonDown
  int maxLength = 0;       // edit boxes: most GBK bytes held, 0 for no limit
  // Shape boxes: filled with the button face and outlined inside their
  // bounds; the system can size them down to 1 x 1.
  COLORREF outlineColor = kBlack;
  int outlineWidth = 1;
  Cursor cursor = Cursor::kDefault;  // shown while the mouse is over the control
};

class Window;

class Control {
 public:
  Control(Window& window, const ControlLayout& layout, int id);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const ControlLayout& layout() const { return layout_; }
  HWND hwnd() const { return hwnd_; }

  std::string Text() const;
  // Replaces the text; an edit box's maximum length cuts it on a character.
  void SetText(std::string_view text);
  void SetTextColor(COLORREF color);
  // Inserts at the end and scrolls there, within the maximum length.
  void AppendText(std::string_view text);
  // Password edit boxes: shows each character as the mark, or as typed.
  void SetMasked(bool masked);
  bool Masked() const;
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
  bool HasPicture() const { return static_cast<bool>(picture_); }
  // The text shown while the mouse rests on the control; empty removes it.
  // A disabled edit box, which lets the mouse through, gets it too.
  void SetToolTip(std::string_view text);
  std::string ToolTip() const { return toolTip_; }
  // Sends a message to the control.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  std::function<void()> onTextChanged;     // edit boxes
  std::function<void()> onClicked;         // buttons, check boxes and radio buttons
  std::function<void()> onFeedback;        // labels: raised by a hot key
  std::function<void()> onLeftButtonDown;  // clickable labels and shape boxes
  std::function<void()> onDoubleClicked;   // shape boxes
  // Read-only edit boxes: a right-click, or the menu key, at that point on the
  // screen; when set, it replaces the system's own menu.
  std::function<void(POINT screenPoint)> onContextMenu;

 private:
  friend class Window;
  friend class EditBoxMeasure;
  void Create();
  void Place();  // moves and sizes the control and sets its font at the window's DPI
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);
  void Paint();  // shape and picture boxes draw themselves
  RECT RectInWindow() const;  // in the window's client pixels
  // Has the window repaint the control's rectangle, its ground included.
  void InvalidateWithGround();

  Window& window_;
  ControlLayout layout_;
  int id_;
  HWND hwnd_ = nullptr;
  UniqueFont font_;
  UniqueBrush backBrush_;
  UniqueBitmap picture_;
  SIZE pictureSize_{};
  std::string toolTip_;
  WPARAM passwordMark_ = 0;  // the system's mark of a password edit box
};

// Whether a multi-line edit box shows a whole text without scrolling, asked
// on any thread: the box's formatting rectangle and font are taken when this
// is made, on the UI thread, and the text is wrapped as the box wraps it.
// One object for one thread at a time.
class EditBoxMeasure {
 public:
  explicit EditBoxMeasure(const Control& box);
  bool Shows(std::string_view text) const;

 private:
  Font font_;
  int pixelHeight_;
  RECT format_{};
  mutable UniqueFont made_;  // made at the first question, and selected into dc_
  mutable UniqueDc dc_;
};

}  // namespace yz::ui
