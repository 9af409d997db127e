// Capturing the screen into BMP bytes, under Wine on the virtual display.
#include "capture/screen_capture_win.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/bmp.h"
#include "support/desktop_win.h"

namespace yz {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// The colour of the pixel at (x, y) of the picture, y counted from its top.
COLORREF PixelAt(const std::string& file, int x, int y) {
  const auto g = ReadBmpGeometry(file);
  if (!g || g->bitCount != 32) return CLR_INVALID;
  const size_t row = static_cast<size_t>(g->height - 1 - y);  // rows run bottom-up
  const auto* p = reinterpret_cast<const unsigned char*>(file.data()) + kBmpHeaderBytes + row * g->stride + 4 * x;
  return RGB(p[2], p[1], p[0]);
}

class CaptureTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { ui::Initialize(); }
};

TEST_F(CaptureTest, CopiesTheRectangleBottomRowFirst) {
  test::ColourWindow window({100, 100, 160, 140}, kRed, kBlue);  // 60 x 40: red above blue
  const std::string file = CaptureScreenToBmp(100, 100, 60, 40);
  const auto g = ReadBmpGeometry(file);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 60);
  EXPECT_EQ(g->height, 40);
  EXPECT_EQ(g->bitCount, 32);  // what Xvfb's 24-bit depth reports
  EXPECT_EQ(file.size(), 54u + 60 * 4 * 40);
  // The file's first row is the rectangle's bottom row.
  EXPECT_EQ(PixelAt(file, 0, 39), kBlue);
  EXPECT_EQ(file.substr(54, 4), std::string("\xFF\x00\x00\x00", 4));
  EXPECT_EQ(PixelAt(file, 59, 0), kRed);
  EXPECT_EQ(PixelAt(file, 30, 19), kRed);
  EXPECT_EQ(PixelAt(file, 30, 20), kBlue);
}

TEST_F(CaptureTest, ARectanglePartlyOffTheScreenKeepsItsSize) {
  const int right = GetSystemMetrics(SM_CXSCREEN);
  test::ColourWindow window({right - 20, 300, right, 340}, kRed, kBlue);
  const std::string file = CaptureScreenToBmp(right - 20, 300, 50, 40);
  const auto g = ReadBmpGeometry(file);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->width, 50);
  EXPECT_EQ(g->height, 40);
  EXPECT_EQ(PixelAt(file, 0, 0), kRed);
  EXPECT_EQ(PixelAt(file, 19, 39), kBlue);
}

TEST_F(CaptureTest, EmptyOrHugeRectanglesGiveNoBytes) {
  struct Case {
    int x, y, width, height;
  } cases[] = {
      {0, 0, 0, 10}, {0, 0, 10, 0}, {0, 0, -5, 10}, {0, 0, 10, -5},
      {0, 0, 65536, 65536},  // its size would wrap in 32 bits
      {0, 0, 20000, 20000},  // more than the 256 MB a picture may take
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaptureScreenToBmp(c.x, c.y, c.width, c.height), "") << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace yz
