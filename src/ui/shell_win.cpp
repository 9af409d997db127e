/*
 * Thin wrappers over the message box, ShellExecute and the clipboard. Each one first converts the
 * text it gets with Wide.
 */
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <string>

#include "base/wide_win.h"
#include "ui/shell_win.h"

namespace yz {

void ShowMessage(std::string_view text, std::string_view caption) {
  // The box is owned by the active window, if there is one, so it stays in front of that window.
  MessageBoxW(GetActiveWindow(), Wide(text).c_str(), Wide(caption).c_str(), MB_OK);
}

bool OpenUrl(std::string_view url) {
  const std::wstring wide = Wide(url);
  // Empty text, or text that converts to nothing, is refused without asking the shell.
  if (wide.empty()) return false;
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", wide.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute returns a value above 32 on success. Lower values are error codes.
  return result > 32;
}

bool CopyToClipboard(std::string_view text) {
  const std::wstring wide = Wide(text);
  // There is room for the terminating null, which the copy below includes.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (wide.size() + 1) * sizeof(wchar_t));
  if (!memory) return false;
  void* bytes = GlobalLock(memory);
  if (!bytes) {
    GlobalFree(memory);
    return false;
  }
  std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, static_cast<wchar_t*>(bytes));
  GlobalUnlock(memory);
  // Another program may hold it for a moment.
  bool opened = false;
  // Up to 10 attempts, 10 ms apart, about 100 ms in all.
  for (int attempt = 0; attempt < 10 && !(opened = OpenClipboard(nullptr)); ++attempt) Sleep(10);
  if (!opened) {
    GlobalFree(memory);
    return false;
  }
  // The clipboard is emptied before new data is placed on it.
  EmptyClipboard();
  // Once placed, the memory is the clipboard's.
  const bool placed = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  CloseClipboard();
  // When placing fails, the memory is still this process's to free.
  if (!placed) GlobalFree(memory);
  return placed;
}

}  // namespace yz
