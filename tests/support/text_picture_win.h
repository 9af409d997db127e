// Text drawn with GDI into the BMP file of a capture, as a game shows a
// question: for the local OCR engine's tests and its benchmark.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/bmp.h"
#include "ui/gdi_win.h"
#include "ui/ui_thread_win.h"

namespace yz::test {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGameBackground = RGB(28, 36, 52);  // a dark slate blue
constexpr COLORREF kGameText = RGB(240, 226, 170);     // pale gold

// The lines drawn left-aligned in 微软雅黑 (WenQuanYi Micro Hei under Wine),
// pixels high, on a width x height background, as the BMP file of a capture
// with that many bits a pixel (16, 24 or 32). Empty bytes when the font has
// no Chinese glyphs.
inline std::string DrawLines(const std::vector<std::wstring>& lines, COLORREF text, COLORREF background,
                             int width = 600, int height = 120, int pixels = 28, int bitCount = 32) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;  // bottom-up, as the capture's rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HFONT font = CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH, L"微软雅黑");
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HGDIOBJ oldFont = SelectObject(dc, font);
  WORD glyph = 0;
  const bool hasGlyphs = GetGlyphIndicesW(dc, L"题", 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
  RECT all{0, 0, width, height};
  HBRUSH brush = CreateSolidBrush(background);
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, text);
  const int lineHeight = pixels * 3 / 2;
  int y = (height - lineHeight * static_cast<int>(lines.size())) / 2;
  for (const std::wstring& line : lines) {
    TextOutW(dc, 12, y, line.c_str(), static_cast<int>(line.size()));
    y += lineHeight;
  }
  GdiFlush();
  const auto geometry = PlanBmp(width, height, bitCount);
  std::string file;
  if (hasGlyphs && bits && geometry) {
    file = AssembleBmp(width, height, bitCount,
                       {static_cast<const char*>(bits), static_cast<size_t>(geometry->pixelBytes)});
  }
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return file;
}

// A borderless topmost window showing the lines as DrawLines draws them,
// standing in for the game with a question on the screen.
class QuestionWindow {
 public:
  QuestionWindow(RECT where, const std::vector<std::wstring>& lines, COLORREF text = kGameText,
                 COLORREF background = kGameBackground)
      : picture_(DrawLines(lines, text, background, where.right - where.left, where.bottom - where.top)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"YanzhouQuestionWindow";
    RegisterClassW(&wc);
    hwnd_ = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"YanzhouQuestionWindow", WS_POPUP | WS_VISIBLE,
                            where.left, where.top, where.right - where.left, where.bottom - where.top, nullptr,
                            nullptr, wc.hInstance, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    InvalidateRect(hwnd_, nullptr, TRUE);
    PauseProcessingEvents(200);
  }
  ~QuestionWindow() { DestroyWindow(hwnd_); }
  // Another question on the same panel (none: the panel blank), as a game
  // draws the next one.
  void Redraw(const std::vector<std::wstring>& lines, COLORREF text = kGameText, COLORREF background = kGameBackground) {
    RECT where{};
    GetWindowRect(hwnd_, &where);
    picture_ = DrawLines(lines, text, background, where.right - where.left, where.bottom - where.top);
    InvalidateRect(hwnd_, nullptr, TRUE);
    UpdateWindow(hwnd_);
  }
  QuestionWindow(const QuestionWindow&) = delete;
  QuestionWindow& operator=(const QuestionWindow&) = delete;
  // False when the font has no Chinese glyphs, and the window shows nothing.
  bool Drawn() const { return !picture_.empty(); }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<QuestionWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_PAINT && self) {
      const PaintDc dc(hwnd);
      if (const auto g = ReadBmpGeometry(self->picture_)) {
        const auto* info = reinterpret_cast<const BITMAPINFO*>(self->picture_.data() + 14);
        SetDIBitsToDevice(dc.get(), 0, 0, g->width, g->height, 0, 0, 0, g->height,
                          self->picture_.data() + kBmpHeaderBytes, info, DIB_RGB_COLORS);
      }
      return 0;
    }
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  std::string picture_;
  HWND hwnd_ = nullptr;
};

}  // namespace yz::test
