// Time to capture a screen rectangle into BMP bytes, under Wine: the OCR
// search does this once per Home press. Prints median and max per size.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "base/stopwatch.h"
#include "capture/screen_capture_win.h"

int wmain() {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  std::printf("screen %dx%d\n", screenWidth, screenHeight);
  struct Size {
    int width, height;
  } sizes[] = {{600, 120}, {1920, 1080}};
  for (const Size& size : sizes) {
    std::vector<double> ms;
    size_t bytes = 0;
    for (int round = 0; round < 40; ++round) {
      const yz::Stopwatch watch;
      bytes = yz::CaptureScreenToBmp(0, 0, size.width, size.height).size();
      ms.push_back(watch.Ms());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("capture %4dx%-4d  %9zu bytes  median %6.2f ms  max %6.2f ms\n", size.width, size.height, bytes,
                ms[ms.size() / 2], ms.back());
  }
  return 0;
}
