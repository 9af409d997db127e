// Owners of GDI resources: each undoes what acquired it, on every path.
#pragma once

#include <windows.h>

#include <utility>

#include "toolkit/unique_win.h"

namespace yz {

using UniqueDc = Unique<HDC, nullptr, &DeleteDC>;              // CreateCompatibleDC
using UniqueBitmap = Unique<HBITMAP, nullptr, &DeleteObject>;  // CreateCompatibleBitmap, CreateDIBSection

// GetDC / ReleaseDC of a window, or of the whole screen for a null window.
class WindowDc {
 public:
  explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND window_;
  HDC dc_;
};

// SelectObject for a scope: the object it replaced is selected back, so the
// selected one can be read or deleted afterwards.
class SelectGuard {
 public:
  SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~SelectGuard() {
    if (ok()) SelectObject(dc_, old_);
  }
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;
  bool ok() const { return old_ != nullptr && old_ != HGDI_ERROR; }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

}  // namespace yz
