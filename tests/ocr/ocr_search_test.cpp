// Which pictures the service takes, and which are refused before a capture.
#include "ocr/ocr_search.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <utility>

namespace yz {
namespace {

// Which rectangles are refused for their size before anything is captured:
// by any engine for a side under 15 or over 4096 pixels, where no question
// fits; by the service alone also for a picture over its 4 MB of Base64.
TEST(PictureSizeTest, Table) {
  constexpr OcrFailure kNone = OcrFailure::kNone, kSmall = OcrFailure::kPictureTooSmall,
                       kLarge = OcrFailure::kPictureTooLarge;
  struct Case {
    std::int64_t width, height;
    OcrFailure anyEngine, cloudOnly;
  } cases[] = {
      {600, 120, kNone, kNone},
      {10, 10, kSmall, kSmall},
      {14, 120, kSmall, kSmall},
      {600, 14, kSmall, kSmall},
      {15, 120, kNone, kNone},
      {15, 15, kNone, kNone},
      {4096, 15, kNone, kNone},
      {4096, 120, kNone, kNone},
      {4097, 15, kLarge, kLarge},
      {5000, 120, kLarge, kLarge},
      {5000, 10, kLarge, kLarge},  // too large says more: no smaller rectangle would do
      {15, 100000, kLarge, kLarge},
      {1400, 1000, kNone, kNone},  // 2.8 MB at 16 bits a pixel, 3.7 MB of Base64
      {1600, 1000, kNone, kLarge}, // 3.2 MB, 4.3 MB of Base64
      {2000, 1200, kNone, kLarge},
      {0, 0, kNone, kNone},        // the capture says what is wrong with it
      {0, 9, kNone, kNone},
      {-5, 9000, kLarge, kLarge},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RectangleProblem(c.width, c.height, false), c.anyEngine) << c.width << "x" << c.height;
    EXPECT_EQ(RectangleProblem(c.width, c.height, true), c.cloudOnly) << c.width << "x" << c.height << " cloud";
    // What is refused before the capture is refused after it at any depth.
    if (c.cloudOnly != kNone) {
      EXPECT_EQ(PictureProblem(c.width, c.height, (54 + c.width * 2 * c.height + 2) / 3 * 4), c.cloudOnly)
          << c.width << "x" << c.height;
    }
  }
  EXPECT_EQ(PictureSizeText(600, 120), "600×120");
}

// A large picture on a slow uplink is still being sent when a fixed time-out
// would end it; the time-out grows with the body, within bounds.
TEST(RecognitionTimeoutTest, GrowsWithTheBody) {
  const std::pair<std::size_t, int> cases[] = {
      {0, 15},
      {1, 16},
      {300 * 1024, 20},       // a 600x120 question, form-escaped
      {64 * 1024 * 90, 105},  // 5.6 MB: a picture near the 4 MB cap, escaped
      {std::numeric_limits<std::size_t>::max(), 120},
  };
  for (const auto& [bytes, seconds] : cases) EXPECT_EQ(RecognitionTimeoutSeconds(bytes), seconds) << bytes;
}

}  // namespace
}  // namespace yz
