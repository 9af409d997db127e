// Helpers for tests that drive real windows under Wine on the virtual
// display: waiting while events are handled, the mouse and keyboard through
// xdotool, message boxes, and windows of known colours.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "base/codepage.h"
#include "support/temp_folder.h"
#include "ui/gdi_win.h"
#include "ui/ui_thread_win.h"

namespace yz::test {

// Handles events until the condition holds or the time is up.
template <typename F>
bool WaitFor(F&& condition, int ms = 5000) {
  for (int waited = 0; waited < ms; waited += 5) {
    ProcessPendingEvents();
    if (condition()) return true;
    Sleep(5);
  }
  return condition();
}

// Starts xdotool with the arguments; with wait, handles events until it has
// ended (a drag the window must follow needs the events handled meanwhile).
inline bool Xdotool(std::wstring_view arguments, bool wait = true) {
  std::wstring command = L"/usr/bin/xdotool " + std::wstring(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  bool ended = !wait;
  for (int i = 0; wait && i < 2000 && !ended; ++i) {
    ProcessPendingEvents();
    ended = MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 10, QS_ALLINPUT) == WAIT_OBJECT_0;
  }
  CloseHandle(process.hProcess);
  // The last events xdotool sent may still be on their way through Wine.
  if (wait) PauseProcessingEvents(100);
  return ended;
}

inline std::wstring Num(long value) { return std::to_wstring(value); }

// Gives the X focus to the window of that name and presses the key there, as
// a player does with the game in front, then waits for xdotool to end: a key
// whose release has not reached Wine when its window goes stays down for Wine
// and repeats into whatever registers it next.
inline bool PressKeyIn(std::wstring_view windowName, std::wstring_view key) {
  return Xdotool(L"search --onlyvisible --name " + std::wstring(windowName) + L" windowfocus --sync %1 key " +
                 std::wstring(key));
}

// A program started in its folder, and its window titled 砚舟知问.
class Program {
 public:
  explicit Program(const std::filesystem::path& exe) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring command = L"\"" + exe.wstring() + L"\"";
    const std::wstring folder = exe.parent_path().wstring();
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                       &process_)) {
      CloseHandle(process_.hThread);
    }
  }
  // A program still running is closed, and ended when it does not close:
  // none outlives its test (a left one would hold the test's output open).
  ~Program() {
    if (!process_.hProcess) return;
    if (!Close(5000)) TerminateProcess(process_.hProcess, 1);
    CloseHandle(process_.hProcess);
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // The program's main window, once it shows; null when none came in time.
  HWND Window(int ms = 10000) {
    for (int waited = 0; waited <= ms && process_.hProcess; waited += 20) {
      for (HWND w = FindWindowW(nullptr, L"砚舟知问"); w; w = FindWindowExW(nullptr, w, nullptr, L"砚舟知问")) {
        DWORD pid = 0;
        GetWindowThreadProcessId(w, &pid);
        if (pid == process_.dwProcessId) return w;
      }
      Sleep(20);
    }
    return nullptr;
  }
  // The window's n-th child control of the class (0 the first), once the
  // window has made it; null when none came in time. The window shows
  // before its controls are all made.
  HWND Child(const wchar_t* windowClass, int n, int ms = 10000) {
    for (int waited = 0; waited <= ms; waited += 20) {
      if (HWND window = Window(0)) {
        HWND child = nullptr;
        for (int i = 0; i <= n; ++i) {
          child = FindWindowExW(window, child, windowClass, nullptr);
          if (!child) break;
        }
        if (child) return child;
      }
      Sleep(20);
    }
    return nullptr;
  }
  // Closes the window; whether the process then ended in time.
  bool Close(int ms = 10000) {
    if (!process_.hProcess) return false;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) return true;
    if (HWND w = Window(0)) PostMessageW(w, WM_CLOSE, 0, 0);
    return WaitForSingleObject(process_.hProcess, ms) == WAIT_OBJECT_0;
  }
  DWORD ExitCode() const {
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  PROCESS_INFORMATION process_{};
};

// Reads the text of the next message box with the caption and closes it
// with OK, from a thread of its own, since the box is modal.
class MessageBoxCloser {
 public:
  explicit MessageBoxCloser(const wchar_t* caption = L"信息：") {
    thread_ = std::thread([this, caption] {
      for (int i = 0; i < 1000 && !stop_; ++i) {
        if (HWND box = FindWindowW(L"#32770", caption)) {
          wchar_t text[256] = {};
          GetDlgItemTextW(box, 0xFFFF, text, 256);
          text_ = text;
          seen_ = true;
          PostMessageW(box, WM_COMMAND, IDOK, 0);
          return;
        }
        Sleep(10);
      }
    });
  }
  ~MessageBoxCloser() { Text(); }
  // The box's text, once it has been closed; empty when none came.
  std::wstring Text() {
    if (thread_.joinable()) {
      WaitFor([&] { return seen_.load(); }, 2000);
      stop_ = true;
      thread_.join();
    }
    return text_;
  }

 private:
  std::thread thread_;
  std::atomic<bool> stop_ = false, seen_ = false;
  std::wstring text_;
};

inline BOOL CALLBACK FindShownToolTip(HWND w, LPARAM found) {
  wchar_t name[64] = {};
  GetClassNameW(w, name, 64);
  if (std::wstring_view(name) != TOOLTIPS_CLASSW || !IsWindowVisible(w)) return TRUE;
  wchar_t shown[512] = {};
  SendMessageW(w, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(shown));
  *reinterpret_cast<std::wstring*>(found) = shown;
  return FALSE;
}

// The text of the tool tip that shows on this thread's windows, once one
// does; empty when none came in time. (A tool tip answers WM_GETTEXT with
// the text it shows.)
inline std::wstring ShownToolTip(int ms = 3000) {
  std::wstring text;
  WaitFor([&] {
    EnumThreadWindows(GetCurrentThreadId(), FindShownToolTip, reinterpret_cast<LPARAM>(&text));
    return !text.empty();
  }, ms);
  return text;
}

// A borderless topmost window whose upper half is one colour and lower half
// another, standing in for the game on the screen.
class ColourWindow {
 public:
  ColourWindow(RECT where, COLORREF top, COLORREF bottom) : top_(top), bottom_(bottom) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"YanzhouColourWindow";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"YanzhouColourWindow", WS_POPUP | WS_VISIBLE, where.left,
                            where.top, where.right - where.left, where.bottom - where.top, nullptr, nullptr,
                            wc.hInstance, this);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    InvalidateRect(hwnd_, nullptr, TRUE);
    PauseProcessingEvents(200);
  }
  ~ColourWindow() { DestroyWindow(hwnd_); }
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<ColourWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
      const PaintDc dc(hwnd);
      RECT r;
      GetClientRect(hwnd, &r);
      RECT upper = r, lower = r;
      upper.bottom = lower.top = r.bottom / 2;
      FillRect(dc.get(), &upper, UniqueBrush(CreateSolidBrush(self->top_)).get());
      FillRect(dc.get(), &lower, UniqueBrush(CreateSolidBrush(self->bottom_)).get());
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  HWND hwnd_ = nullptr;
  COLORREF top_, bottom_;
};

}  // namespace yz::test
