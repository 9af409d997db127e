/*
 * Runs work on the UI thread through a hidden message-only window. Initialize records the thread
 * and creates that window. PostToUi posts a heap copy of a task to it, and TaskWindowProc takes
 * the task back and runs it when the loop dispatches the message. RunEventLoop hands every message
 * to DispatchEvent.
 */
#include "ui/ui_thread_win.h"

#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "base/pending_events_win.h"

namespace yz::ui {
namespace {

constexpr UINT kRunTask = WM_APP + 1;
HWND taskWindow = nullptr;
DWORD uiThread = 0;

LRESULT CALLBACK TaskWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kRunTask) {
    // Ownership passes to the unique_ptr here, so the task is freed even if it throws.
    std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lParam));
    try {
      (*task)();
    } catch (...) {
      // A task reports through what it shows; it never unwinds the event loop.
    }
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void Initialize() {
  uiThread = GetCurrentThreadId();
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  // Tab classes: tool tips.
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_TAB_CLASSES | ICC_HOTKEY_CLASS;
  InitCommonControlsEx(&controls);
  WNDCLASSW tasks{};
  tasks.lpfnWndProc = TaskWindowProc;
  tasks.hInstance = GetModuleHandleW(nullptr);
  tasks.lpszClassName = L"YanzhouUiTasks";
  RegisterClassW(&tasks);
  // HWND_MESSAGE makes a window that is never shown and only receives messages.
  taskWindow = CreateWindowExW(0, tasks.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               tasks.hInstance, nullptr);
}

// Before Initialize, uiThread is 0, so this is false on every thread.
bool OnUiThread() { return uiThread != 0 && GetCurrentThreadId() == uiThread; }

bool PostToUi(std::function<void()> task) {
  auto* heapTask = new std::function<void()>(std::move(task));
  // On success TaskWindowProc deletes the task. If posting fails, nothing was queued, so it is
  // deleted here.
  if (taskWindow && PostMessageW(taskWindow, kRunTask, 0, reinterpret_cast<LPARAM>(heapTask))) return true;
  delete heapTask;
  return false;
}

int RunEventLoop() {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchEvent(msg);
  // After WM_QUIT, wParam holds the exit code given to PostQuitMessage.
  return static_cast<int>(msg.wParam);
}

void EndProcess(int code) { ExitProcess(static_cast<UINT>(code)); }

}  // namespace yz::ui
