// Owners of GDI resources: each undoes what acquired it, on every path.
#pragma once

#include <windows.h>

#include <utility>

#include "base/unique_win.h"

namespace yz {

using UniqueDc = Unique<HDC, nullptr, &DeleteDC>;              // CreateCompatibleDC
using UniqueBitmap = Unique<HBITMAP, nullptr, &DeleteObject>;  // CreateCompatibleBitmap, CreateDIBSection
using UniqueFont = Unique<HFONT, nullptr, &DeleteObject>;      // CreateFont
using UniqueBrush = Unique<HBRUSH, nullptr, &DeleteObject>;    // CreateSolidBrush
using UniquePen = Unique<HPEN, nullptr, &DeleteObject>;        // CreatePen

// GetDC / ReleaseDC of a window's client area, or of the whole screen for a
// null window; with kWholeWindow, GetWindowDC: the frame included.
class WindowDc {
 public:
  enum Area { kClientArea, kWholeWindow };
  explicit WindowDc(HWND window = nullptr, Area area = kClientArea)
      : window_(window), dc_(area == kWholeWindow ? GetWindowDC(window) : GetDC(window)) {}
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

// BeginPaint / EndPaint of a window's WM_PAINT.
class PaintDc {
 public:
  explicit PaintDc(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintDc() { EndPaint(window_, &paint_); }
  PaintDc(const PaintDc&) = delete;
  PaintDc& operator=(const PaintDc&) = delete;
  HDC get() const { return dc_; }
  const RECT& area() const { return paint_.rcPaint; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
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
