#include "ui/window_win.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "base/pending_events_win.h"
#include "base/wide_win.h"
#include "ui/gdi_win.h"

namespace yz::ui {
namespace {

constexpr wchar_t kWindowClass[] = L"YanzhouWindow";
constexpr int kFirstControlId = 100;

ScreenPoint ScreenPointOf(HWND window, LPARAM lParam) {
  POINT point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  ClientToScreen(window, &point);
  return point;
}

// GetDpiForWindow and GetDpiForSystem exist from Windows 10 1607 on; before
// that the screen's DPI holds for every window.
int DpiOf(HWND hwnd) {
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (hwnd && getDpiForWindow) {
    if (const UINT dpi = getDpiForWindow(hwnd)) return static_cast<int>(dpi);
  }
  WindowDc screen;
  const int dpi = screen ? GetDeviceCaps(screen.get(), LOGPIXELSY) : 0;
  return dpi > 0 ? dpi : 96;
}

void RegisterWindowClass(WNDPROC proc) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  registered = RegisterClassExW(&wc) != 0;
}

}  // namespace

std::optional<Rect> WorkAreaNearest(const RECT& screenRect) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&screenRect, MONITOR_DEFAULTTONEAREST), &monitor)) return std::nullopt;
  const RECT& work = monitor.rcWork;
  return Rect{.left = work.left, .top = work.top, .width = work.right - work.left, .height = work.bottom - work.top};
}

std::optional<size_t> ChooseFromMenu(HWND owner, POINT screenPoint, const std::vector<MenuItem>& items) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return std::nullopt;
  for (size_t i = 0; i < items.size(); ++i) {
    AppendMenuW(menu, MF_STRING | (items[i].enabled ? 0 : MF_GRAYED), i + 1, Wide(items[i].text).c_str());
  }
  // The owner in front, or the menu would not close when the user clicks
  // elsewhere.
  SetForegroundWindow(owner);
  const auto chosen = static_cast<size_t>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                         screenPoint.x, screenPoint.y, 0, owner, nullptr));
  DestroyMenu(menu);
  if (chosen == 0 || chosen > items.size()) return std::nullopt;
  return chosen - 1;
}

Window::Window(WindowLayout layout)
    : layout_(std::move(layout)),
      width_(layout_.width),
      height_(layout_.height),
      minWidth_(layout_.width),
      minHeight_(layout_.height) {
  for (size_t i = 0; i < layout_.controls.size(); ++i) {
    controls_.push_back(std::make_unique<Control>(*this, layout_.controls[i], kFirstControlId + static_cast<int>(i)));
  }
}

Window::~Window() { Destroy(); }

void Window::Load() {
  if (hwnd_) {
    Show();
    return;
  }
  RegisterWindowClass(Proc);
  dpi_ = DpiOf(nullptr);
  const DWORD style = layout_.borderless ? WS_POPUP
                      : WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX |
                            (layout_.resizable ? WS_THICKFRAME : 0);
  if (style & WS_THICKFRAME) {
    // The sizing frame is thicker than the fixed one: the window is larger by
    // the difference, so that its controls have the room the layout gave them.
    RECT fixed{0, 0, 100, 100}, sizing = fixed;
    AdjustWindowRectEx(&fixed, style & ~WS_THICKFRAME, FALSE, 0);
    AdjustWindowRectEx(&sizing, style, FALSE, 0);
    frame_ = {(sizing.right - sizing.left) - (fixed.right - fixed.left),
              (sizing.bottom - sizing.top) - (fixed.bottom - fixed.top)};
  }
  const SIZE outer = Outer(width_, height_);
  const int width = outer.cx, height = outer.cy;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
  const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  CreateWindowExW(layout_.topmost ? WS_EX_TOPMOST : 0, kWindowClass, Wide(layout_.title).c_str(), style, x, y, width,
                  height, IsWindow(owner_) ? owner_ : nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!hwnd_) return;
  if (onKeyDown) MarkOwnKeys(hwnd_);
  // The monitor the window opened on may have another DPI than the system's.
  if (const int dpi = DpiOf(hwnd_); dpi != dpi_) {
    dpi_ = dpi;
    SetWindowPos(hwnd_, nullptr, x, y, Outer(width_, height_).cx, Outer(width_, height_).cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (auto& control : controls_) control->Create();
  if (onCreated) onCreated();
  Show();
  UpdateWindow(hwnd_);
}

void Window::Show() {
  if (!hwnd_) return;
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

void Window::SetBounds(int left, int top, int width, int height) {
  if (!hwnd_) return;
  width_ = width;
  height_ = height;
  SetWindowPos(hwnd_, nullptr, Scale(left), Scale(top), Outer(width, height).cx, Outer(width, height).cy,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Window::Bounds() const {
  RECT r{};
  if (hwnd_) GetWindowRect(hwnd_, &r);
  return {.left = Unscale(r.left), .top = Unscale(r.top), .width = width_, .height = height_};
}

void Window::SetMinimumSize(int width, int height) {
  minWidth_ = width;
  minHeight_ = height;
}

void Window::Destroy() {
  if (hwnd_) DestroyWindow(hwnd_);
}

Control& Window::operator[](std::string_view name) {
  for (auto& control : controls_) {
    if (control->layout().name == name) return *control;
  }
  std::abort();
}

void Window::SetHeight(int height) {
  height_ = height;
  if (hwnd_) {
    SetWindowPos(hwnd_, nullptr, 0, 0, Outer(width_, height_).cx, Outer(width_, height_).cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

void Window::SetTopmost(bool topmost) {
  SetWindowPos(hwnd_, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

bool Window::Topmost() const { return (GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

int Window::RegisterHotKey(Control& receiver, UINT modifiers, UINT virtualKey) {
  const int id = hotKeysMade_ + 1;
  if (!::RegisterHotKey(hwnd_, id, modifiers | MOD_NOREPEAT, virtualKey)) return 0;
  hotKeysMade_ = id;
  hotKeys_.emplace_back(id, &receiver);
  return id;
}

bool IsToolkitWindow(HWND window) {
  for (int depth = 0; window && depth < 4; ++depth, window = GetWindow(window, GW_OWNER)) {
    wchar_t name[32] = {};
    if (GetClassNameW(window, name, 32) && std::wstring_view(name) == kWindowClass) return true;
  }
  return false;
}

bool Window::ExcludeFromCaptures() {
  DWORD affinity = WDA_NONE;
  return SetWindowDisplayAffinity(hwnd_, WDA_EXCLUDEFROMCAPTURE) && GetWindowDisplayAffinity(hwnd_, &affinity) &&
         affinity == WDA_EXCLUDEFROMCAPTURE;
}

void Window::UnregisterHotKey(int id) {
  const auto held = std::find_if(hotKeys_.begin(), hotKeys_.end(), [id](const auto& key) { return key.first == id; });
  if (held == hotKeys_.end()) return;
  ::UnregisterHotKey(hwnd_, id);
  hotKeys_.erase(held);
}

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
    return reinterpret_cast<LRESULT>(control->backBrush_.get());
  }
  // A box that takes no typing has the window's ground, as read-only boxes do.
  if (layout.kind == Kind::EditBox && layout.enabled) {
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
      if (!control || reinterpret_cast<HWND>(lParam) != control->hwnd()) break;
      const UINT code = HIWORD(wParam);
      std::function<void()>* handler = nullptr;
      if (code == EN_CHANGE) handler = &control->onTextChanged;
      const Kind kind = control->layout().kind;
      if (code == BN_CLICKED && (kind == Kind::Button || kind == Kind::CheckBox || kind == Kind::RadioButton)) {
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
      for (auto& [id, receiver] : hotKeys_) {
        if (id == static_cast<int>(wParam) && receiver->onFeedback) receiver->onFeedback();
      }
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      }
      break;
    case WM_SETFOCUS: {
      // Typing goes where it went before, or to the first control that
      // takes the focus: the user can type a query as soon as the window shows.
      HWND target = lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : GetNextDlgTabItem(hwnd_, nullptr, FALSE);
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
      if (message == WM_LBUTTONDBLCLK) break;
      // The background drags the window as the title bar does.
      ReleaseCapture();
      SendMessageW(hwnd_, WM_NCLBUTTONDOWN, HTCAPTION, 0);
      return 0;
    case WM_LBUTTONUP:
      if (pressing_) {
        const ScreenPoint point = ScreenPointOf(hwnd_, lParam);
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
      dpi_ = HIWORD(wParam);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(hwnd_, nullptr, suggested->left, suggested->top, Outer(width_, height_).cx,
                   Outer(width_, height_).cy, SWP_NOZORDER | SWP_NOACTIVATE);
      PlaceAll();
      // Where the layout puts them at this DPI, then where the size does.
      if (layout_.resizable && onResized) onResized();
      return 0;
    }
    case WM_GETMINMAXINFO:
      if (layout_.resizable) {
        const SIZE least = Outer(minWidth_, minHeight_);
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {least.cx, least.cy};
        return 0;
      }
      break;
    case WM_SIZE:
      // The size the user dragged to, in layout pixels; a minimised window
      // keeps the size it will come back at.
      if (layout_.resizable && wParam != SIZE_MINIMIZED) {
        RECT r{};
        GetWindowRect(hwnd_, &r);
        // Scaling there and back may round off a pixel: a size set in layout
        // pixels is kept as set.
        const SIZE now = Outer(width_, height_);
        if (now.cx != r.right - r.left) width_ = Unscale(r.right - r.left - frame_.cx);
        if (now.cy != r.bottom - r.top) height_ = Unscale(r.bottom - r.top - frame_.cy);
        if (onResized) {
          onResized();
          // The controls moved into what the larger window uncovered are
          // drawn there anew, over the ground the window drew first.
          RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
      }
      break;
    case WM_EXITSIZEMOVE:
      if (onMovedOrSized) onMovedOrSized();
      break;
    case WM_DESTROY:
      for (auto& hotKey : hotKeys_) ::UnregisterHotKey(hwnd_, hotKey.first);
      hotKeys_.clear();
      if (onDestroying) onDestroying();
      return 0;
    case WM_NCDESTROY: {
      HWND hwnd = std::exchange(hwnd_, nullptr);
      UnmarkOwnKeys(hwnd);
      toolTips_ = nullptr;  // owned by the window, destroyed with it
      pressing_ = false;
      lastFocus_ = nullptr;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

}  // namespace yz::ui
