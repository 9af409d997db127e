#include "ui/control_win.h"

#include <commctrl.h>

#include <cstring>
#include <optional>
#include <utility>

#include "base/bmp.h"
#include "base/text.h"
#include "base/wide_win.h"
#include "ui/window_win.h"

namespace yz::ui {

Control::Control(Window& window, const ControlLayout& layout, int id) : window_(window), layout_(layout), id_(id) {}

void Control::Create() {
  const wchar_t* windowClass = L"STATIC";
  DWORD style = WS_CHILD | (layout_.visible ? WS_VISIBLE : 0) | (layout_.tabStop ? WS_TABSTOP : 0);
  DWORD exStyle = 0;
  bool subclass = false;
  switch (layout_.kind) {
    case Kind::EditBox:
      windowClass = L"EDIT";
      exStyle = WS_EX_STATICEDGE;
      style |= layout_.multiLine ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
      // The system masks only edit boxes of one line.
      if (layout_.password && !layout_.multiLine) style |= ES_PASSWORD;
      if (!layout_.enabled || layout_.readOnly) {
        style |= ES_READONLY;
        subclass = true;
      }
      break;
    case Kind::TransparentLabel:
    case Kind::Label:
      style |= SS_LEFT | (layout_.clickable ? SS_NOTIFY : 0);
      subclass = layout_.clickable;
      break;
    case Kind::Button:
      windowClass = L"BUTTON";
      style |= BS_PUSHBUTTON;
      break;
    case Kind::CheckBox:
      windowClass = L"BUTTON";
      style |= BS_AUTOCHECKBOX;
      break;
    case Kind::RadioButton:
      windowClass = L"BUTTON";
      style |= BS_RADIOBUTTON;
      break;
    case Kind::PictureBox:
      subclass = true;  // draws its picture itself
      break;
    case Kind::ShapeBox:
      style |= SS_NOTIFY;
      subclass = true;
      break;
    case Kind::ProgressBar:
      windowClass = PROGRESS_CLASSW;
      break;
    case Kind::HotKeyBox:
      windowClass = HOTKEY_CLASSW;
      exStyle = WS_EX_STATICEDGE;
      break;
  }
  if (layout_.backColor != kDefaultColor && !backBrush_) backBrush_.reset(CreateSolidBrush(layout_.backColor));
  // A window loaded anew starts without the picture of its last life.
  picture_.reset();
  hwnd_ = CreateWindowExW(exStyle, windowClass, Wide(layout_.text).c_str(), style, 0, 0, 0, 0, window_.hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), nullptr);
  if (subclass) SetWindowSubclass(hwnd_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // Kept to mask again after showing: the box forgets its mark once shown.
  if (style & ES_PASSWORD) passwordMark_ = static_cast<WPARAM>(Send(EM_GETPASSWORDCHAR));
  Place();
}

void Control::Place() {
  MoveWindow(hwnd_, window_.Scale(layout_.left), window_.Scale(layout_.top), window_.Scale(layout_.width),
             window_.Scale(layout_.height), TRUE);
  UniqueFont font = CreateControlFont(layout_.font, window_.Scale(layout_.font.height));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), TRUE);
  font_ = std::move(font);  // the old font goes once the control no longer uses it
  // A tip kept from the control's last life, or one whose rectangle moved.
  if (!toolTip_.empty()) SetToolTip(std::string(toolTip_));
}

LRESULT CALLBACK Control::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
  auto* self = reinterpret_cast<Control*>(data);
  switch (message) {
    case WM_NCHITTEST:
      // A disabled edit box lets the mouse through to the window beneath,
      // so it can be neither focused nor scrolled, and dragging moves the window.
      if (self->layout_.kind == Kind::EditBox && !self->layout_.enabled) return HTTRANSPARENT;
      break;
    case WM_CONTEXTMENU:
      if (self->onContextMenu) {
        POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        // From the keyboard (-1, -1): below the box's top left corner.
        if (point.x == -1 && point.y == -1) {
          point = {0, 0};
          ClientToScreen(hwnd, &point);
        }
        self->onContextMenu(point);
        return 0;
      }
      break;
    case WM_LBUTTONDOWN:
      if (self->onLeftButtonDown) self->onLeftButtonDown();
      break;
    case WM_ERASEBKGND:
      if (self->layout_.kind == Kind::ShapeBox || self->layout_.kind == Kind::PictureBox) return 1;
      break;
    case WM_PAINT:
      if (self->layout_.kind == Kind::ShapeBox || self->layout_.kind == Kind::PictureBox) {
        self->Paint();
        return 0;
      }
      break;
    case WM_SETCURSOR:
      if (self->layout_.cursor != Cursor::kDefault) {
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(self->layout_.cursor))));
        return TRUE;
      }
      break;
    case WM_SIZE:
      // What they draw depends on their size: the whole box is drawn anew,
      // not only the strip a larger size uncovers (the system keeps the rest).
      if (self->layout_.kind == Kind::ShapeBox || self->layout_.kind == Kind::PictureBox) {
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    case WM_GETMINMAXINFO:
      // The system's move-and-size loop would otherwise stop a shape box at
      // the minimum size of a captioned window.
      if (self->layout_.kind == Kind::ShapeBox) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {1, 1};
        return 0;
      }
      break;
    case WM_NCDESTROY:
      RemoveWindowSubclass(hwnd, SubclassProc, 0);
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

std::string Control::Text() const {
  const int length = GetWindowTextLengthW(hwnd_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), length + 1)));
  return GbkFromWide(text);
}

void Control::SetText(std::string_view text) {
  if (layout_.kind == Kind::EditBox && layout_.maxLength > 0) {
    text = CutOnCharacter(text, static_cast<size_t>(layout_.maxLength));
  }
  SetWindowTextW(hwnd_, Wide(text).c_str());
  // The parent paints a transparent label's background: have it repaint
  // there, or the old text would show through the new.
  if (layout_.kind == Kind::TransparentLabel) InvalidateWithGround();
}

void Control::SetTextColor(COLORREF color) {
  layout_.textColor = color;
  InvalidateWithGround();
}

RECT Control::RectInWindow() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  MapWindowPoints(nullptr, window_.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void Control::InvalidateWithGround() {
  const RECT r = RectInWindow();
  InvalidateRect(window_.hwnd(), &r, TRUE);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

void Control::AppendText(std::string_view text) {
  SetText(Text().append(text));
  const LRESULT end = Send(WM_GETTEXTLENGTH);
  Send(EM_SETSEL, static_cast<WPARAM>(end), end);
  Send(EM_SCROLLCARET);
}

void Control::Paint() {
  PaintDc dc(hwnd_);
  RECT r;
  GetClientRect(hwnd_, &r);
  FillRect(dc.get(), &r, GetSysColorBrush(COLOR_BTNFACE));
  if (layout_.kind == Kind::ShapeBox) {
    UniqueBrush outline(CreateSolidBrush(layout_.outlineColor));
    for (int i = 0; i < window_.Scale(layout_.outlineWidth) && r.left < r.right && r.top < r.bottom; ++i) {
      FrameRect(dc.get(), &r, outline.get());
      InflateRect(&r, -1, -1);
    }
  } else if (picture_) {
    const Rect fit = FitPicture(pictureSize_.cx, pictureSize_.cy, r.right, r.bottom);
    UniqueDc memory(CreateCompatibleDC(dc.get()));
    if (memory && fit.width > 0) {
      SelectGuard selected(memory.get(), picture_.get());
      SetStretchBltMode(dc.get(), HALFTONE);
      SetBrushOrgEx(dc.get(), 0, 0, nullptr);
      StretchBlt(dc.get(), fit.left, fit.top, fit.width, fit.height, memory.get(), 0, 0, pictureSize_.cx,
                 pictureSize_.cy, SRCCOPY);
    }
  }
}

bool Control::SetPicture(std::string_view bmpFile) {
  picture_.reset();
  pictureSize_ = {};
  if (const std::optional<BmpGeometry> g = ReadBmpGeometry(bmpFile)) {
    BITMAPINFO info{};
    std::memcpy(&info.bmiHeader, bmpFile.data() + 14, sizeof info.bmiHeader);
    void* bits = nullptr;
    if (UniqueBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)); bitmap) {
      std::memcpy(bits, bmpFile.data() + kBmpHeaderBytes, static_cast<size_t>(g->pixelBytes));
      picture_ = std::move(bitmap);
      pictureSize_ = {g->width, g->height};
    }
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  return static_cast<bool>(picture_);
}

void Control::SetToolTip(std::string_view text) {
  toolTip_ = text;
  // No tip to remove while the window has none.
  HWND tips = text.empty() && !window_.toolTips_ ? nullptr : window_.ToolTips();
  if (!tips) return;
  std::wstring wide = Wide(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = window_.hwnd();
  tool.lpszText = wide.data();
  if (layout_.kind == Kind::EditBox && !layout_.enabled) {
    // The mouse passes through a disabled edit box to the window (see
    // SubclassProc), so the tip belongs to the window's rectangle there.
    tool.uFlags = TTF_SUBCLASS;
    tool.uId = static_cast<UINT_PTR>(id_);
    tool.rect = RectInWindow();
  } else {
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  }
  SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (text.empty()) return;
  // A label takes the mouse only with SS_NOTIFY; without it the tip never shows.
  if (layout_.kind == Kind::TransparentLabel || layout_.kind == Kind::Label) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | SS_NOTIFY);
  }
  SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

Rect Control::Bounds() const {
  RECT r{};
  GetWindowRect(hwnd_, &r);
  MapWindowPoints(nullptr, window_.hwnd(), reinterpret_cast<POINT*>(&r), 2);
  return {.left = window_.Unscale(r.left),
          .top = window_.Unscale(r.top),
          .width = window_.Unscale(r.right - r.left),
          .height = window_.Unscale(r.bottom - r.top)};
}

void Control::SetBounds(int left, int top, int width, int height) {
  MoveWindow(hwnd_, window_.Scale(left), window_.Scale(top), window_.Scale(width), window_.Scale(height), TRUE);
}

void Control::MoveTo(int left, int top) {
  // Drawn anew where it lands, not copied there: Wine copies the pixels of
  // the old place even where a sibling above covers them, so a handle moved
  // out from under the region selector's frame would show the frame's blank.
  SetWindowPos(hwnd_, nullptr, window_.Scale(left), window_.Scale(top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void Control::SetMasked(bool masked) {
  if (!passwordMark_) return;
  Send(EM_SETPASSWORDCHAR, masked ? passwordMark_ : 0);
  InvalidateRect(hwnd_, nullptr, TRUE);
}

bool Control::Masked() const { return passwordMark_ && Send(EM_GETPASSWORDCHAR) != 0; }

bool Control::Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
void Control::SetChecked(bool checked) { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }
bool Control::Visible() const { return IsWindowVisible(hwnd_) != FALSE; }
void Control::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

void Control::SetProgress(int minimum, int maximum, int position) {
  Send(PBM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
  Send(PBM_SETPOS, static_cast<WPARAM>(position));
}

LRESULT Control::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendMessageW(hwnd_, message, wParam, lParam);
}

EditBoxMeasure::EditBoxMeasure(const Control& box)
    : font_(box.layout_.font), pixelHeight_(box.window_.Scale(box.layout_.font.height)) {
  box.Send(EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format_));
}

bool EditBoxMeasure::Shows(std::string_view text) const {
  if (!dc_) {
    made_ = CreateControlFont(font_, pixelHeight_);
    dc_.reset(CreateCompatibleDC(nullptr));
    if (!dc_ || !made_) return true;  // nothing to measure with: the byte limit alone decides
    SelectObject(dc_.get(), made_.get());
  }
  if (!made_) return true;
  const std::wstring wide = Wide(text);
  RECT r{0, 0, format_.right - format_.left, 0};
  DrawTextW(dc_.get(), wide.c_str(), static_cast<int>(wide.size()), &r,
            DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS);
  return r.bottom <= format_.bottom - format_.top;
}

}  // namespace yz::ui
