/*
 * Runs the calling thread's message pump by hand: DispatchEvent routes one message,
 * ProcessPendingEvents drains the queue through it, and PauseProcessingEvents alternates draining
 * with waiting until a deadline. A window property marks the top-level windows that skip dialog
 * key handling.
 */
#include "base/pending_events_win.h"

namespace yz {
namespace {

constexpr wchar_t kOwnKeysProperty[] = L"YanzhouOwnKeys";

}  // namespace

// Any non-null value marks the window, since GetPropW gives null when the property is absent.
void MarkOwnKeys(HWND window) { SetPropW(window, kOwnKeysProperty, reinterpret_cast<HANDLE>(1)); }

void UnmarkOwnKeys(HWND window) { RemovePropW(window, kOwnKeysProperty); }

bool WantsOwnKeys(HWND window) { return window && GetPropW(window, kOwnKeysProperty) != nullptr; }

void DispatchEvent(MSG& msg) {
  HWND root = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
  if (root && !WantsOwnKeys(root) && IsDialogMessageW(root, &msg)) return;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
}

void ProcessPendingEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // leave it for the event loop
      return;
    }
    DispatchEvent(msg);
  }
}

void PauseProcessingEvents(int ms) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(ms < 0 ? 0 : ms);
  for (;;) {
    ProcessPendingEvents();
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    // Waits until input arrives or the deadline passes; MWMO_INPUTAVAILABLE also wakes it for
    // input already in the queue.
    MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace yz
