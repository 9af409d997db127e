/*
 * Builds top-level windows and their child controls from layouts, and routes window messages to
 * the callbacks they hold. A Window owns one Control per layout entry, numbered from
 * kFirstControlId, so that WM_COMMAND and other messages can find their control. Load registers
 * the class, creates the window centred at a size scaled for its DPI, then creates each control,
 * which sizes itself and takes a font through Place. Controls that paint themselves, take clicks,
 * let the mouse through or set a cursor are subclassed, with the Control as reference data. Font
 * faces are chosen by probing for Chinese glyphs and are cached per requested name.
 */
#include "toolkit/window_win.h"

#include <commctrl.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <map>
#include <utility>

#include "toolkit/geometry.h"
#include "toolkit/bmp.h"
#include "toolkit/gdi_win.h"
#include "toolkit/text.h"
#include "toolkit/wide_win.h"

namespace yz::ui {
namespace {

constexpr wchar_t kWindowClass[] = L"YanzhouWindow";
constexpr wchar_t kOwnKeysProperty[] = L"YanzhouOwnKeys";
// A child's id is this plus its index in the layout.
constexpr int kFirstControlId = 100;

// Mouse coordinates are signed 16-bit client values. The casts keep negative ones, such as a
// captured mouse left of the window, before conversion to screen points.
ScreenPoint ScreenPointOf(HWND window, LPARAM lParam) {
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window, &point);
  return point;
}

// GetDpiForWindow and GetDpiForSystem exist from Windows 10 1607 on; before
// that the screen's DPI holds for every window.
int DpiOf(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  // Looked up once, at run time; the pointer stays null where user32 lacks the function.
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  // A zero result falls through to the screen's DPI.
  if (hwnd && getDpiForWindow) {
    if (const UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // A failed query gives 96, the standard DPI.
  return dpi > 0 ? dpi : 96;
}

// Registers the class once per process. A failed registration leaves the flag false, so the next
// Load tries again.
void RegisterWindowClass(WNDPROC proc) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  // Icon resource 1 of the executable serves as both the large and the small icon.
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  // By Windows convention, a system colour index plus one stands for that colour's brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

// Asks GDI for the glyph index of every character under a temporary GB2312 font of the face.
// GGI_MARK_NONEXISTING_GLYPHS marks missing glyphs as 0xFFFF, so any such index, or a short count,
// means the face cannot show the text.
bool FaceHasGlyphs(const std::wstring& face, const std::wstring& text) {
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str());
  if (!font) return false;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  std::vector<WORD> glyphs(text.size());
  const DWORD n = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                   GGI_MARK_NONEXISTING_GLYPHS);
  // The font is selected out before the DC and the font are deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(font);
  if (n != text.size()) return false;
  for (WORD glyph : glyphs) {
    if (glyph == 0xFFFF) return false;
  }
  return true;
}

// The property is set by Load for a window with an onKeyDown handler; its presence is the whole
// answer.
bool WantsOwnKeys(HWND window) { return window && GetPropW(window, kOwnKeysProperty) != nullptr; }

// Results are cached per wanted name in a static map, so the probing runs once per name.
std::wstring ChineseFace(std::string_view wanted) {
  static std::map<std::string, std::wstring, std::less<>> chosen;
  if (auto it = chosen.find(wanted); it != chosen.end()) return it->second;
  // The wanted face comes first, then common Chinese faces. The first whose glyphs cover the
  // sample text wins.
  std::vector<std::wstring> faces = {Wide(wanted), L"Microsoft YaHei", L"SimSun", L"NSimSun", L"SimHei",
                                     L"Microsoft JhengHei", L"WenQuanYi Micro Hei", L"Noto Sans CJK SC"};
  // When no face passes, the wanted face is kept as asked.
  std::wstring face = faces.front();
  for (const std::wstring& candidate : faces) {
    if (FaceHasGlyphs(candidate, L"中文问答")) {
      face = candidate;
      break;
    }
  }
  // The fallback is cached too, so a name whose faces all fail is not probed again.
  chosen.emplace(std::string(wanted), face);
  return face;
}

// ---- Control

Control::Control(Window& window, const ControlLayout& layout, int id) : window_(window), layout_(layout), id_(id) {}

// The control owns its font, background brush and picture. Its window handle goes with the parent
// window, not here.
Control::~Control() {
  if (font_) DeleteObject(font_);
  if (backBrush_) DeleteObject(backBrush_);
  if (picture_) DeleteObject(picture_);
}

// Picks a system class and styles from the layout's kind and decides whether SubclassProc is
// needed. It then creates the child and sizes and fonts it through Place. Window::Load calls it
// after the parent exists, and again each time the window is loaded anew.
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
      // A disabled edit box stays an enabled window but read-only. The subclass makes it
      // transparent to the mouse.
      if (!layout_.enabled) {
        style |= ES_READONLY;
        subclass = true;
      }
      break;
    case Kind::TransparentLabel:
    case Kind::Label:
      style |= SS_LEFT | (layout_.clickable ? SS_NOTIFY : 0);
      // Labels are subclassed only when clickable, so that WM_LBUTTONDOWN reaches
      // onLeftButtonDown.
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
    case Kind::PictureBox:
      subclass = true;  // draws its picture itself
      break;
    case Kind::ShapeBox:
      // Without SS_NOTIFY a static control ignores the mouse; with it the shape box gets clicks.
      style |= SS_NOTIFY;
      subclass = true;
      break;
    case Kind::ProgressBar:
      windowClass = PROGRESS_CLASSW;
      break;
  }
  // The brush is created once, only when a back colour is set, and survives reloads.
  // Window::ControlColor hands it out.
  if (layout_.backColor != kDefaultColor && !backBrush_) backBrush_ = CreateSolidBrush(layout_.backColor);
  // A window loaded anew starts without the picture of its last life.
  if (picture_) DeleteObject(std::exchange(picture_, nullptr));
  // The window starts at zero size; Place sets the scaled bounds. The id goes in the menu slot,
  // and WM_COMMAND reports it back.
  hwnd_ = CreateWindowExW(exStyle, windowClass, Wide(layout_.text).c_str(), style, 0, 0, 0, 0, window_.hwnd(),
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)), GetModuleHandleW(nullptr), nullptr);
  // The Control pointer is the reference data SubclassProc reads, so the Control must outlive its
  // handle.
  if (subclass) SetWindowSubclass(hwnd_, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
  Place();
}

// Applies the layout's bounds and font at the window's current scale. It runs on creation and
// after a DPI change, each time replacing the font.
void Control::Place() {
  MoveWindow(hwnd_, window_.Scale(layout_.left), window_.Scale(layout_.top), window_.Scale(layout_.width),
             window_.Scale(layout_.height), TRUE);
  // A negative height asks for the character height in pixels, without internal leading.
  HFONT font = CreateFontW(-window_.Scale(layout_.font.height), 0, 0, 0, layout_.font.weight, FALSE,
                           layout_.font.underline, FALSE, GB2312_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, ChineseFace(layout_.font.face).c_str());
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // The old font is deleted only after the control holds the new one.
  if (font_) DeleteObject(font_);
  font_ = font;
}

// Handles the messages the common controls do not handle the desired way. Everything else,
// including most cases it looks at, goes on to DefSubclassProc.
LRESULT CALLBACK Control::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                       DWORD_PTR data) {
  auto* self = reinterpret_cast<Control*>(data);
  switch (message) {
    case WM_NCHITTEST:
      // A disabled edit box lets the mouse through to the window beneath,
      // so it can be neither focused nor scrolled, and dragging moves the window.
      if (self->layout_.kind == Kind::EditBox) return HTTRANSPARENT;
      break;
    // There is no return here, so the press still reaches the control's own handling after the
    // callback.
    case WM_LBUTTONDOWN:
      if (self->onLeftButtonDown) self->onLeftButtonDown();
      break;
    case WM_ERASEBKGND:
      // Shape and picture boxes fill their whole client area in Paint, so an erase first would
      // only be painted over.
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
        // The layout's cursor value is used directly as a system cursor resource id, like the IDC_
        // constants.
        SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(static_cast<WORD>(self->layout_.cursor))));
        return TRUE;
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
      // Removed on the last message the window receives, while the Control is still reachable.
      RemoveWindowSubclass(hwnd, SubclassProc, 0);
      break;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// Fills a buffer one longer than the length, for the terminator, trims it to what was copied, and
// converts it to GBK.
std::string Control::Text() const {
  const int length = GetWindowTextLengthW(hwnd_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(hwnd_, text.data(), length + 1)));
  return GbkFromWide(text);
}

void Control::SetText(std::string_view text) {
  // A maxLength of zero or less means no limit.
  if (layout_.kind == Kind::EditBox && layout_.maxLength > 0) {
    text = CutOnCharacter(text, static_cast<size_t>(layout_.maxLength));
  }
  SetWindowTextW(hwnd_, Wide(text).c_str());
  if (layout_.kind == Kind::TransparentLabel) {
    // The parent paints a transparent label's background: have it repaint
    // there, or the old text would show through the new.
    RECT r;
    GetWindowRect(hwnd_, &r);
    MapWindowPoints(nullptr, window_.hwnd(), reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(window_.hwnd(), &r, TRUE);
  }
}

// Rewrites the whole text with the addition, then puts the caret after the last character and
// scrolls it into view. Because it goes through SetText, a maxLength limit keeps the start and
// drops the end.
void Control::AppendText(std::string_view text) {
  SetText(Text().append(text));
  const LRESULT end = Send(WM_GETTEXTLENGTH);
  Send(EM_SETSEL, static_cast<WPARAM>(end), end);
  Send(EM_SCROLLCARET);
}

// Paints a shape box as a frame outlineWidth scaled pixels thick, one ring per pass. A picture box
// gets its picture fitted and centred. Both go over the button-face background.
void Control::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd_, &ps);
  RECT r;
  GetClientRect(hwnd_, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (layout_.kind == Kind::ShapeBox) {
    HBRUSH outline = CreateSolidBrush(layout_.outlineColor);
    // The loop stops once the rectangle is empty. A box 3 pixels wide with an outline of 5 gets
    // two rings.
    for (int i = 0; i < window_.Scale(layout_.outlineWidth) && r.left < r.right && r.top < r.bottom; ++i) {
      FrameRect(dc, &r, outline);
      InflateRect(&r, -1, -1);
    }
    DeleteObject(outline);
  } else if (picture_) {
    // The client rectangle starts at 0,0, so right and bottom are its width and height.
    const Rect fit = FitPicture(pictureSize_.cx, pictureSize_.cy, r.right, r.bottom);
    UniqueDc memory(CreateCompatibleDC(dc));
    if (memory && fit.width > 0) {
      SelectGuard selected(memory.get(), picture_);
      // HALFTONE stretching requires the brush origin to be reset, which the next line does.
      SetStretchBltMode(dc, HALFTONE);
      SetBrushOrgEx(dc, 0, 0, nullptr);
      StretchBlt(dc, fit.left, fit.top, fit.width, fit.height, memory.get(), 0, 0, pictureSize_.cx, pictureSize_.cy,
                 SRCCOPY);
    }
  }
  EndPaint(hwnd_, &ps);
}

// Takes a whole BMP file held in memory. When ReadBmpGeometry gives its geometry, the info header
// after the 14-byte file header becomes the DIB section's header, and pixelBytes bytes from
// kBmpHeaderBytes on are copied in. On any failure there is no picture. The box is repainted
// either way.
bool Control::SetPicture(std::string_view bmpFile) {
  // The old picture goes first, so a failed load clears the box rather than keeping the last
  // picture.
  if (picture_) DeleteObject(std::exchange(picture_, nullptr));
  pictureSize_ = {};
  if (const std::optional<BmpGeometry> g = ReadBmpGeometry(bmpFile)) {
    BITMAPINFO info{};
    std::memcpy(&info.bmiHeader, bmpFile.data() + 14, sizeof info.bmiHeader);
    void* bits = nullptr;
    if (HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)) {
      std::memcpy(bits, bmpFile.data() + kBmpHeaderBytes, static_cast<size_t>(g->pixelBytes));
      picture_ = bitmap;
      pictureSize_ = {g->width, g->height};
    }
  }
  InvalidateRect(hwnd_, nullptr, TRUE);
  return picture_ != nullptr;
}

// Registers the control as a tool of the window's tooltip control. The old entry is deleted first,
// so a new call replaces the text and an empty text only removes it. TTF_IDISHWND with the
// control's handle as id names the tool by window. TTF_SUBCLASS lets the tooltip watch the mouse
// itself.
void Control::SetToolTip(std::string_view text) {
  toolTip_ = text;
  HWND tips = window_.ToolTips();
  if (!tips) return;
  std::wstring wide = Wide(text);
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = window_.hwnd();
  tool.uId = reinterpret_cast<UINT_PTR>(hwnd_);
  tool.lpszText = wide.data();
  SendMessageW(tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  if (text.empty()) return;
  // A label takes the mouse only with SS_NOTIFY; without it the tip never shows.
  if (layout_.kind == Kind::TransparentLabel || layout_.kind == Kind::Label) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, GetWindowLongPtrW(hwnd_, GWL_STYLE) | SS_NOTIFY);
  }
  SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// Maps the screen rectangle into the parent's client coordinates, then unscales it to layout
// units, the inverse of SetBounds.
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
  SetWindowPos(hwnd_, nullptr, window_.Scale(left), window_.Scale(top), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool Control::Checked() const { return Send(BM_GETCHECK) == BST_CHECKED; }
void Control::SetChecked(bool checked) { Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED); }
bool Control::Visible() const { return IsWindowVisible(hwnd_) != FALSE; }
// SW_SHOWNA shows the control without taking activation.
void Control::SetVisible(bool visible) { ShowWindow(hwnd_, visible ? SW_SHOWNA : SW_HIDE); }

void Control::SetProgress(int minimum, int maximum, int position) {
  // PBM_SETRANGE32 takes full 32-bit limits.
  Send(PBM_SETRANGE32, static_cast<WPARAM>(minimum), maximum);
  Send(PBM_SETPOS, static_cast<WPARAM>(position));
}

LRESULT Control::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
  return SendMessageW(hwnd_, message, wParam, lParam);
}

// ---- Window

Window::Window(WindowLayout layout) : layout_(std::move(layout)), height_(layout_.height) {
  // Ids follow the layout order from kFirstControlId, which ById inverts.
  for (size_t i = 0; i < layout_.controls.size(); ++i) {
    controls_.push_back(std::make_unique<Control>(*this, layout_.controls[i], kFirstControlId + static_cast<int>(i)));
  }
}

// Destroying the handle runs WM_DESTROY and WM_NCDESTROY, so onDestroying may run from the
// destructor.
Window::~Window() { Destroy(); }

// A loaded window is only shown again. Otherwise the window is created, its controls created,
// onCreated called, and the window shown. Proc sets hwnd_ during creation, so a null hwnd_
// afterwards means creation failed.
void Window::Load() {
  if (hwnd_) {
    Show();
    return;
  }
  RegisterWindowClass(Proc);
  // The first sizing uses the system DPI, because no window exists yet to ask.
  dpi_ = DpiOf(nullptr);
  const int width = Scale(layout_.width), height = Scale(height_);
  // SM_CXSCREEN and SM_CYSCREEN measure the primary monitor, so the window opens centred there.
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // A borderless window is a bare popup. Otherwise it has a caption, a system menu and a minimise
  // box, but no sizing frame.
  const DWORD style = layout_.borderless ? WS_POPUP : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  CreateWindowExW(layout_.topmost ? WS_EX_TOPMOST : 0, kWindowClass, Wide(layout_.title).c_str(), style, x, y, width,
                  height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) return;
  // Marks the window so WantsOwnKeys reports it; WM_NCDESTROY removes the mark.
  if (onKeyDown) SetPropW(hwnd_, kOwnKeysProperty, reinterpret_cast<HANDLE>(1));
  // The monitor the window opened on may have another DPI than the system's.
  if (const int dpi = DpiOf(hwnd_); dpi != dpi_) {
    dpi_ = dpi;
    // Resized at the monitor's DPI, keeping the corner computed for the system DPI.
    SetWindowPos(hwnd_, nullptr, x, y, Scale(layout_.width), Scale(height_), SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Controls are created after the DPI is settled, so Place scales them with the final value.
  for (auto& control : controls_) control->Create();
  if (onCreated) onCreated();
  Show();
  UpdateWindow(hwnd_);
}

void Window::Show() {
  if (!hwnd_) return;
  // A minimised window is restored, not just shown.
  ShowWindow(hwnd_, IsIconic(hwnd_) ? SW_RESTORE : SW_SHOW);
  // A topmost window is raised above the other topmost windows, such as the
  // main window with 窗口最前 ticked.
  if (layout_.topmost) SetWindowPos(hwnd_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(hwnd_);
}

void Window::Hide() {
  if (hwnd_) ShowWindow(hwnd_, SW_HIDE);
}

bool Window::Visible() const { return hwnd_ && IsWindowVisible(hwnd_); }

// Only the height is kept: a later DPI change resizes to the layout's width and this height.
void Window::SetBounds(int left, int top, int width, int height) {
  if (!hwnd_) return;
  height_ = height;
  SetWindowPos(hwnd_, nullptr, Scale(left), Scale(top), Scale(width), Scale(height), SWP_NOZORDER | SWP_NOACTIVATE);
}

// hwnd_ is cleared only later, at WM_NCDESTROY, after which Load can create the window anew.
void Window::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

// Finds a control by layout name. An unknown name aborts the process.
Control& Window::operator[](std::string_view name) {
  for (auto& control : controls_) {
    if (control->layout().name == name) return *control;
  }
  std::abort();
}

// The height is kept even before the window exists, and Load uses it.
void Window::SetHeight(int height) {
  height_ = height;
  if (hwnd_) {
    SetWindowPos(hwnd_, nullptr, 0, 0, Scale(layout_.width), Scale(height_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Window::SetTopmost(bool topmost) {
  SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Window::Topmost() const { return (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

// Ids run 1, 2, 3… in registration order and come back as WM_HOTKEY's wParam. A refused key
// returns 0 and uses up no id. MOD_NOREPEAT keeps a held key from firing again.
int Window::RegisterHotKey(Control& receiver, UINT modifiers, UINT virtualKey) {
  const int id = static_cast<int>(hotKeys_.size()) + 1;
  if (!::RegisterHotKey(hwnd_, id, modifiers | MOD_NOREPEAT, virtualKey)) return 0;
  hotKeys_.emplace_back(id, &receiver);
  return id;
}

// Inverse of the constructor's numbering: id 100 is the first control.
Control* Window::ById(int id) {
  const int index = id - kFirstControlId;
  return (index >= 0 && index < static_cast<int>(controls_.size())) ? controls_[index].get() : nullptr;
}

Control* Window::ByHandle(HWND hwnd) {
  for (auto& control : controls_) {
    if (control->hwnd() == hwnd) return control.get();
  }
  return nullptr;
}

// Created on first use, with the window as owner. SetToolTip does nothing while it is missing. The
// maximum width makes long tips wrap at 300 scaled units.
HWND Window::ToolTips() {
  if (!toolTips_ && hwnd_) {
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, 0, 0,
                                0, 0, hwnd_, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (toolTips_) SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, Scale(300));
  }
  return toolTips_;
}

void Window::PlaceAll() {
  for (auto& control : controls_) control->Place();
}

// WM_NCCREATE carries the Window passed to CreateWindowExW. Storing it in the user data lets every
// later message find its object. Messages before it, and after WM_NCDESTROY clears the data, get
// default handling.
LRESULT CALLBACK Window::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  try {
    return self->Handle(message, wParam, lParam);
  } catch (...) {
    // An event handler's failure ends with the handler.
    return 0;
  }
}

// Picks the text colour, background and brush for static and edit children. A transparent label
// gets the hollow brush, a set back colour its own brush, an edit box the window colour, and the
// rest the button face. Each brush returned belongs to the control or the system, so it outlives
// the painting.
LRESULT Window::ControlColor(HDC dc, HWND child, bool edit) {
  Control* control = ByHandle(child);
  if (!control) return DefWindowProcW(hwnd_, edit ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC,
                                      reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(child));
  const ControlLayout& layout = control->layout();
  if (layout.textColor != kDefaultColor) SetTextColor(dc, layout.textColor);
  if (layout.kind == Kind::TransparentLabel) {
    SetBkMode(dc, TRANSPARENT);
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
  }
  if (control->backBrush_) {
    SetBkColor(dc, layout.backColor);
    return reinterpret_cast<LRESULT>(control->backBrush_);
  }
  // A read-only edit box sends WM_CTLCOLORSTATIC, so edit boxes are told apart by kind, not by
  // message.
  if (layout.kind == Kind::EditBox) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
  }
  SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
  return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
}

LRESULT Window::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      Control* control = ById(LOWORD(wParam));
      // Only notifications from the control's own window are handled. Anything else, such as a
      // command with no control handle, gets default handling.
      if (!control || reinterpret_cast<HWND>(lParam) != control->hwnd()) break;
      const UINT code = HIWORD(wParam);
      std::function<void()>* handler = nullptr;
      if (code == EN_CHANGE) handler = &control->onTextChanged;
      // STN_CLICKED has the same value as BN_CLICKED, so a clickable label's click would match
      // without the kind check.
      if (code == BN_CLICKED && (control->layout().kind == Kind::Button || control->layout().kind == Kind::CheckBox)) {
        handler = &control->onClicked;
      }
      if (code == STN_DBLCLK) handler = &control->onDoubleClicked;
      if (handler && *handler) (*handler)();
      return 0;
    }
    case WM_CTLCOLOREDIT:
      return ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), true);
    case WM_CTLCOLORSTATIC:
      return ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam), false);
    case WM_HOTKEY:
      // The hot key's id selects its receiver control, whose onFeedback runs.
      for (auto& [id, receiver] : hotKeys_) {
        if (id == static_cast<int>(wParam) && receiver->onFeedback) receiver->onFeedback();
      }
      return 0;
    case WM_ACTIVATE:
      // The focused child is remembered on deactivation, for WM_SETFOCUS to give back.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      // Typing goes where it went before, or to the first control that
      // takes the focus: the user can type a query as soon as the window shows.
      HWND target = lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
      // A remembered control that is not a tab stop is not refocused.
      if (target && (GetWindowLongPtrW(target, GWL_STYLE) & WS_TABSTOP)) SetFocus(target);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (onLeftButtonDown) {
        // Captured, so that the release ends the drag wherever it happens:
        // over a control, outside the window, or after a double-click.
        SetCapture(hwnd_);
        pressing_ = true;
        onLeftButtonDown(ScreenPointOf(hwnd_, lParam));
        return 0;
      }
      // With no press handler, a double-click on the background is left to default handling.
      if (message == WM_LBUTTONDBLCLK) break;
      // The background drags the window as the title bar does.
      ReleaseCapture();
      SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return 0;
    case WM_LBUTTONUP:
      if (pressing_) {
        const ScreenPoint point = ScreenPointOf(hwnd_, lParam);
        // pressing_ is cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once, so
        // the release is handled a single time.
        pressing_ = false;
        ReleaseCapture();
        if (onLeftButtonUp) onLeftButtonUp(point);
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      // The capture was taken away (another window took it, the user switched
      // away): the press ends without a release. Wine may deliver the notice
      // of an earlier release late, after a new press has captured again.
      if (GetCapture() != hwnd_) pressing_ = false;
      break;
    case WM_KEYDOWN:
      if (onKeyDown) {
        onKeyDown(static_cast<UINT>(wParam));
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // The new DPI is in the high word. The window takes the suggested position, keeps its layout
      // size at the new scale, and every control is placed and given a font again.
      dpi_ = HIWORD(wParam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, Scale(layout_.width), Scale(height_),
                   SWP_NOZORDER | SWP_NOACTIVATE);
      PlaceAll();
      return 0;
    }
    case WM_DESTROY:
      // Hot keys are unregistered while the handle is still valid.
      for (auto& hotKey : hotKeys_) UnregisterHotKey(hwnd_, hotKey.first);
      hotKeys_.clear();
      if (onDestroying) onDestroying();
      return 0;
    case WM_NCDESTROY: {
      // hwnd_ is cleared first, so Visible, Show and the rest see the window as gone, and the next
      // Load creates it anew.
      HWND hwnd = std::exchange(hwnd_, nullptr);
      RemovePropW(hwnd, kOwnKeysProperty);
      toolTips_ = nullptr;  // owned by the window, destroyed with it
      pressing_ = false;
      lastFocus_ = nullptr;
      // Clearing the user data stops any later message to this handle from reaching the object.
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace yz::ui
