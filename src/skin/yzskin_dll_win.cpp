// yzskin.dll, the tool's window skin library. The tool carries its image and
// a theme (skin_theme.h) in its resources, maps it with its in-memory loader
// and calls three exports. From then on every window with a caption on the
// calling thread, and the buttons, check boxes, edit boxes, labels and
// progress bars in it, are drawn in the theme's flat colours: the windows
// that exist already, and, through a creation hook on that thread, those
// created later. The controls keep their own behaviour; only their looks
// change, and colours the application chose for a control stay its own.
//
// No thread-local variables: the in-memory loader runs TLS callbacks but
// sets up no per-thread TLS data for a mapped image.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "base/unique_win.h"
#include "skin/skin_theme.h"
#include "ui/gdi_win.h"

namespace {

using yz::PaintDc;
using yz::SelectGuard;
using yz::UniqueBrush;
using yz::UniqueHook;
using yz::UniquePen;
using yz::WindowDc;
using yz::skin::Color;
using yz::skin::Theme;

// What SkinH_AttachRes returns; the tool ignores it, a test reads it.
enum Result : int { kAttached = 0, kBadArguments = 1, kBadTheme = 2, kOtherThread = 3, kNoHook = 4 };

constexpr UINT_PTR kSubclassId = 0x59A5C1;

// What a skinned window is to the skin: its role, and for buttons whether
// the mouse is over it. Kept in a window property, which the frame's
// children can read on their parent.
constexpr wchar_t kSkinProperty[] = L"yzskin.role";
enum Role : DWORD_PTR { kFrame = 1, kPushButton, kCheckBox, kRadioButton, kEdit, kProgress };
constexpr DWORD_PTR kRoleMask = 0xFF;
constexpr DWORD_PTR kHot = 0x100;

struct Skin {
  bool attached = false;
  DWORD thread = 0;
  UniqueHook hook;  // on the skinned thread, while attached
  Theme theme;
  int alpha = 255;  // opacity of button faces over the window's ground
  int radius = 0;   // corner radius of button faces, in pixels at 96 DPI, when aero drawing is on
  bool aero = false;
  UniqueBrush windowBrush, editBrush;
};
Skin skin;

COLORREF Ref(Color c) { return RGB(c.r, c.g, c.b); }

DWORD_PTR SkinData(HWND hwnd) { return reinterpret_cast<DWORD_PTR>(GetPropW(hwnd, kSkinProperty)); }
void SetSkinData(HWND hwnd, DWORD_PTR data) { SetPropW(hwnd, kSkinProperty, reinterpret_cast<HANDLE>(data)); }

// ---- Drawing

UniqueBrush Brush(Color c) { return UniqueBrush(CreateSolidBrush(Ref(c))); }
UniquePen Pen(Color c, int width = 1) { return UniquePen(CreatePen(PS_SOLID, width, Ref(c))); }

int Scaled(HDC dc, int pixels) { return MulDiv(pixels, GetDeviceCaps(dc, LOGPIXELSY), 96); }

// The brush the parent paints this control's ground with, as the control
// itself would ask for it; the frame's handler below answers with the
// theme's unless the application chose its own.
HBRUSH GroundBrush(HWND hwnd, HDC dc, UINT message) {
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(GetParent(hwnd), message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
  return brush ? brush : skin.windowBrush.get();
}

void DrawLabel(HWND hwnd, HDC dc, RECT rect, UINT format) {
  wchar_t text[256];
  GetWindowTextW(hwnd, text, 256);
  auto font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  SelectGuard selected(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  DrawTextW(dc, text, -1, &rect, format | DT_SINGLELINE | DT_VCENTER);
}

void PaintPushButton(HWND hwnd, HDC dc, DWORD_PTR data) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GroundBrush(hwnd, dc, WM_CTLCOLORBTN));
  const Theme& t = skin.theme;
  const bool enabled = IsWindowEnabled(hwnd), focused = GetFocus() == hwnd;
  const bool pressed = (SendMessageW(hwnd, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
  const Color face = !enabled ? t.buttonFace : pressed ? t.buttonPressed : (data & kHot) ? t.buttonHot : t.buttonFace;
  {
    const UniqueBrush brush = Brush(yz::skin::Blend(face, t.windowBack, skin.alpha));
    const UniquePen pen = Pen(focused ? t.editFocus : t.buttonFrame);
    SelectGuard selectedBrush(dc, brush.get()), selectedPen(dc, pen.get());
    if (skin.aero && skin.radius > 0) {
      const int round = 2 * Scaled(dc, skin.radius);
      RoundRect(dc, rc.left, rc.top, rc.right, rc.bottom, round, round);
    } else {
      Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
    }
  }
  SetTextColor(dc, Ref(enabled ? t.buttonText : t.disabledText));
  if (pressed) OffsetRect(&rc, 0, 1);
  DrawLabel(hwnd, dc, rc, DT_CENTER);
}

void PaintCheckBox(HWND hwnd, HDC dc, bool radio) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  FillRect(dc, &rc, GroundBrush(hwnd, dc, WM_CTLCOLORSTATIC));
  const COLORREF textColor = GetTextColor(dc);  // as the parent set it
  const Theme& t = skin.theme;
  const bool enabled = IsWindowEnabled(hwnd), focused = GetFocus() == hwnd;
  const LRESULT state = SendMessageW(hwnd, BM_GETSTATE, 0, 0);
  const int size = std::min<int>(rc.bottom - rc.top, Scaled(dc, 13));
  const RECT box = {rc.left, (rc.top + rc.bottom - size) / 2, rc.left + size, (rc.top + rc.bottom - size) / 2 + size};
  {
    const UniqueBrush brush = Brush((state & BST_PUSHED) ? t.buttonPressed : t.checkBack);
    const UniquePen pen = Pen(focused ? t.editFocus : t.checkFrame);
    SelectGuard selectedBrush(dc, brush.get()), selectedPen(dc, pen.get());
    if (radio) {
      Ellipse(dc, box.left, box.top, box.right, box.bottom);
    } else {
      Rectangle(dc, box.left, box.top, box.right, box.bottom);
    }
  }
  if (state & BST_CHECKED) {
    if (radio) {
      const int inset = size / 4 + 1;
      const UniqueBrush brush = Brush(t.checkMark);
      SelectGuard selectedBrush(dc, brush.get()), selectedPen(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, box.left + inset, box.top + inset, box.right - inset + 1, box.bottom - inset + 1);
    } else {
      const UniquePen pen = Pen(t.checkMark, std::max(2, Scaled(dc, 2)));
      SelectGuard selectedPen(dc, pen.get());
      const POINT mark[] = {{box.left + size * 22 / 100, box.top + size * 50 / 100},
                            {box.left + size * 42 / 100, box.top + size * 70 / 100},
                            {box.left + size * 78 / 100, box.top + size * 28 / 100}};
      Polyline(dc, mark, 3);
    }
  } else if (state & BST_INDETERMINATE) {
    const RECT inner = {box.left + size / 4, box.top + size / 4, box.right - size / 4, box.bottom - size / 4};
    FillRect(dc, &inner, Brush(t.checkMark).get());
  }
  SetTextColor(dc, enabled ? textColor : Ref(t.disabledText));
  rc.left = box.right + Scaled(dc, 4);
  DrawLabel(hwnd, dc, rc, DT_LEFT);
}

void PaintButton(HWND hwnd, HDC dc) {
  const DWORD_PTR data = SkinData(hwnd);
  switch (data & kRoleMask) {
    case kPushButton:
      PaintPushButton(hwnd, dc, data);
      break;
    case kCheckBox:
    case kRadioButton:
      PaintCheckBox(hwnd, dc, (data & kRoleMask) == kRadioButton);
      break;
  }
}

// Buttons paint themselves at once, outside WM_PAINT, when their state
// changes: paint over that in the same message, before anything reaches
// the screen.
void PaintButtonNow(HWND hwnd) {
  if (!IsWindow(hwnd) || !IsWindowVisible(hwnd)) return;
  const WindowDc dc(hwnd);
  if (dc) PaintButton(hwnd, dc.get());
}

bool ButtonPaintsItself(UINT message) {
  switch (message) {
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_UPDATEUISTATE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CAPTURECHANGED:
    case BM_SETSTATE:
    case BM_SETCHECK:
    case BM_SETSTYLE:
      return true;
  }
  return false;
}

// The frame of an edit box: one line in the theme's frame colour, blue with
// the focus; a thicker border's inner lines take the field's colour.
void PaintEditFrame(HWND hwnd) {
  WINDOWINFO info{};
  info.cbSize = sizeof info;
  if (!GetWindowInfo(hwnd, &info)) return;
  const int border = static_cast<int>(std::min(info.cxWindowBorders, info.cyWindowBorders));
  if (border <= 0) return;
  const WindowDc dc(hwnd, WindowDc::kWholeWindow);  // border included
  if (!dc) return;
  RECT rc = {0, 0, info.rcWindow.right - info.rcWindow.left, info.rcWindow.bottom - info.rcWindow.top};
  FrameRect(dc.get(), &rc, Brush(GetFocus() == hwnd ? skin.theme.editFocus : skin.theme.editFrame).get());
  if (border > 1) {
    const bool field = IsWindowEnabled(hwnd) && !(GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY);
    HBRUSH ground = GroundBrush(hwnd, dc.get(), field ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    for (int i = 1; i < border; ++i) {
      InflateRect(&rc, -1, -1);
      FrameRect(dc.get(), &rc, ground);
    }
  }
}

// The colours a control asks its parent for: those left to the system
// become the theme's; a brush the application chose stays.
LRESULT ThemeColors(UINT message, HDC dc, LRESULT chosen) {
  const Theme& t = skin.theme;
  const bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
  const COLORREF text = GetTextColor(dc);
  if (text == GetSysColor(COLOR_WINDOWTEXT) || text == GetSysColor(COLOR_BTNTEXT)) {
    SetTextColor(dc, Ref(field ? t.editText : t.windowText));
  }
  const HBRUSH systemBrush = GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE);
  if (chosen != 0 && reinterpret_cast<HBRUSH>(chosen) != systemBrush) return chosen;
  SetBkColor(dc, Ref(field ? t.editBack : t.windowBack));
  return reinterpret_cast<LRESULT>(field ? skin.editBrush.get() : skin.windowBrush.get());
}

// ---- The subclass that draws

LRESULT FrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, skin.windowBrush.get());
      return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      return ThemeColors(message, reinterpret_cast<HDC>(wParam), DefSubclassProc(hwnd, message, wParam, lParam));
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, DWORD_PTR data) {
  switch (message) {
    case WM_PAINT: {
      const PaintDc dc(hwnd);
      PaintButton(hwnd, dc.get());
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintButton(hwnd, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_MOUSEMOVE:
      if (!(data & kHot)) {
        TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
        TrackMouseEvent(&track);
        SetSkinData(hwnd, data | kHot);
        const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
        PaintButtonNow(hwnd);
        return result;
      }
      break;
    case WM_MOUSELEAVE: {
      SetSkinData(hwnd, data & ~kHot);
      const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
      PaintButtonNow(hwnd);
      return result;
    }
  }
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  if (ButtonPaintsItself(message)) PaintButtonNow(hwnd);
  return result;
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_NCPAINT:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_STYLECHANGED:
      if (IsWindow(hwnd)) PaintEditFrame(hwnd);
      break;
  }
  return result;
}

BOOL CALLBACK UnskinWindow(HWND hwnd, LPARAM);

LRESULT CALLBACK SkinProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
  if (message == WM_NCDESTROY) {
    UnskinWindow(hwnd, 0);
    return DefSubclassProc(hwnd, message, wParam, lParam);
  }
  const DWORD_PTR data = SkinData(hwnd);
  switch (data & kRoleMask) {
    case kFrame:
      return FrameProc(hwnd, message, wParam, lParam);
    case kPushButton:
    case kCheckBox:
    case kRadioButton:
      return ButtonProc(hwnd, message, wParam, lParam, data);
    case kEdit:
      return EditProc(hwnd, message, wParam, lParam);
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

// ---- Which windows are skinned

// The class name without the version prefix comctl32 6 may give it.
bool ClassIs(const wchar_t* className, const wchar_t* wanted) {
  for (const wchar_t* c = className; *c; ++c) {
    if (*c == L'!') className = c + 1;
  }
  return lstrcmpiW(className, wanted) == 0;
}

Role RoleOf(HWND hwnd, LONG_PTR style, HWND parent) {
  if (!(style & WS_CHILD)) return (style & WS_CAPTION) == WS_CAPTION ? kFrame : Role{};
  if (!parent || (SkinData(parent) & kRoleMask) != kFrame) return Role{};
  wchar_t className[64] = {};
  GetClassNameW(hwnd, className, 64);
  if (ClassIs(className, L"Edit")) return kEdit;
  if (ClassIs(className, PROGRESS_CLASSW)) return kProgress;
  if (!ClassIs(className, L"Button")) return Role{};
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
      return kPushButton;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return (style & BS_PUSHLIKE) ? kPushButton : kCheckBox;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return (style & BS_PUSHLIKE) ? kPushButton : kRadioButton;
  }
  return Role{};  // group boxes and owner-drawn buttons keep their drawing
}

void SkinWindow(HWND hwnd, LONG_PTR style, HWND parent) {
  const Role role = RoleOf(hwnd, style, parent);
  if (!role) return;
  SetSkinData(hwnd, role);
  SetWindowSubclass(hwnd, SkinProc, kSubclassId, 0);
  if (role == kProgress) {
    SendMessageW(hwnd, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(Ref(skin.theme.progressBar)));
    SendMessageW(hwnd, PBM_SETBKCOLOR, 0, static_cast<LPARAM>(Ref(skin.theme.windowBack)));
  }
}

BOOL CALLBACK SkinChild(HWND hwnd, LPARAM) {
  SkinWindow(hwnd, GetWindowLongPtrW(hwnd, GWL_STYLE), GetParent(hwnd));
  return TRUE;
}

BOOL CALLBACK SkinTopLevel(HWND hwnd, LPARAM) {
  SkinWindow(hwnd, GetWindowLongPtrW(hwnd, GWL_STYLE), nullptr);
  EnumChildWindows(hwnd, SkinChild, 0);
  return TRUE;
}

BOOL CALLBACK UnskinWindow(HWND hwnd, LPARAM) {
  RemoveWindowSubclass(hwnd, SkinProc, kSubclassId);
  RemovePropW(hwnd, kSkinProperty);
  return TRUE;
}

BOOL CALLBACK UnskinTopLevel(HWND hwnd, LPARAM) {
  EnumChildWindows(hwnd, UnskinWindow, 0);
  UnskinWindow(hwnd, 0);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

BOOL CALLBACK Repaint(HWND hwnd, LPARAM) {
  RedrawWindow(hwnd, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  return TRUE;
}

void RepaintAll() {
  if (skin.attached) EnumThreadWindows(skin.thread, Repaint, 0);
}

// Windows created on the skinned thread after the skin was attached.
LRESULT CALLBACK CreationHook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
    SkinWindow(reinterpret_cast<HWND>(wParam), create->style, create->hwndParent);
  }
  return CallNextHookEx(skin.hook.get(), code, wParam, lParam);
}


void Detach() {
  if (!skin.attached || GetCurrentThreadId() != skin.thread) return;
  skin.hook.reset();
  EnumThreadWindows(skin.thread, UnskinTopLevel, 0);
  skin.attached = false;
  skin.windowBrush.reset();
  skin.editBrush.reset();
}

}  // namespace

// Attaches the theme to the calling thread's windows. The theme is the
// text of skin_theme.h; no password, and no hue, saturation or brightness
// shift (all must be 0). Attaching again replaces the theme.
extern "C" __declspec(dllexport) int WINAPI SkinH_AttachRes(const unsigned char* theme, int size,
                                                           const char* password, int hue, int saturation,
                                                           int brightness) {
  if (!theme || size <= 0 || (password && *password) || hue || saturation || brightness) return kBadArguments;
  const auto parsed = yz::skin::ParseTheme({reinterpret_cast<const char*>(theme), static_cast<size_t>(size)});
  if (!parsed) return kBadTheme;
  if (skin.attached && skin.thread != GetCurrentThreadId()) return kOtherThread;
  if (!skin.hook) {
    skin.hook.reset(SetWindowsHookExW(WH_CBT, CreationHook, nullptr, GetCurrentThreadId()));
    if (!skin.hook) return kNoHook;
  }
  skin.theme = *parsed;
  skin.windowBrush = Brush(skin.theme.windowBack);
  skin.editBrush = Brush(skin.theme.editBack);
  skin.attached = true;
  skin.thread = GetCurrentThreadId();
  EnumThreadWindows(skin.thread, SkinTopLevel, 0);
  RepaintAll();
  return kAttached;
}

// The "aero" look of the faces: alpha is their opacity over the window's
// ground (255 as the theme says), radius the rounding of their corners in
// pixels at 96 DPI. The other arguments are reserved and ignored.
extern "C" __declspec(dllexport) int WINAPI SkinH_AdjustAero(int alpha, int, int, int radius, int, int, int, int,
                                                            int) {
  if (alpha < 0 || alpha > 255 || radius < 0) return kBadArguments;
  skin.alpha = alpha;
  skin.radius = radius;
  RepaintAll();
  return kAttached;
}

// Turns the aero look on (non-zero) or off: rounded or square faces.
extern "C" __declspec(dllexport) int WINAPI SkinH_SetAero(int on) {
  skin.aero = on != 0;
  RepaintAll();
  return kAttached;
}

// Unmapping the library takes the skin off the windows first, or they would
// call into freed memory; only the skinned thread can do that.
BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
  if (reason == DLL_PROCESS_DETACH && !reserved) Detach();
  return TRUE;
}
