#include "capture/screen_capture_win.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "base/bmp.h"
#include "ui/gdi_win.h"

namespace yz {

std::string CaptureScreenToBmp(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
  WindowDc screen;
  if (!screen) return {};
  int bitCount = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
  // At 8 bits or fewer the system would write a colour table where the
  // pixels go; read such screens as 32-bit pixels instead.
  if (bitCount != 16 && bitCount != 24) bitCount = 32;
  const std::optional<BmpGeometry> geometry = PlanBmp(width, height, bitCount);
  if (!geometry) return {};

  UniqueDc memory(CreateCompatibleDC(screen.get()));
  UniqueBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
  if (!memory || !bitmap) return {};
  {
    SelectGuard selected(memory.get(), bitmap.get());
    if (!selected.ok() || !PatBlt(memory.get(), 0, 0, width, height, BLACKNESS)) return {};
    // Only the part on the screen is copied; the rest stays black. (Wine
    // copies nothing at all from a rectangle that reaches past the screen.)
    // The intersection with the virtual screen, in 64 bits: an edge far out
    // must not wrap around onto the screen.
    const std::int64_t screenLeft = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const std::int64_t screenTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const std::int64_t left = std::max<std::int64_t>(x, screenLeft);
    const std::int64_t top = std::max<std::int64_t>(y, screenTop);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, screenLeft + GetSystemMetrics(SM_CXVIRTUALSCREEN));
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, screenTop + GetSystemMetrics(SM_CYVIRTUALSCREEN));
    // No CAPTUREBLT: layered windows stay out of the picture on Windows.
    if (left < right && top < bottom &&
        !BitBlt(memory.get(), static_cast<int>(left - x), static_cast<int>(top - y), static_cast<int>(right - left),
                static_cast<int>(bottom - top), screen.get(), static_cast<int>(left), static_cast<int>(top), SRCCOPY)) {
      return {};
    }
  }  // the bitmap must not be selected while its pixels are read

  std::string file = NewBmpFile(*geometry);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = geometry->bitCount;
  info.bmiHeader.biCompression = BI_RGB;
  const int rows = GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(height), file.data() + kBmpHeaderBytes,
                             &info, DIB_RGB_COLORS);
  if (rows != height) return {};
  return file;
}

}  // namespace yz
