// Which pictures the service takes, and which are refused before a capture.
#include "ocr/ocr_search.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <utility>

namespace yz {
namespace {

TEST(PictureSizeTest, Table) {
  struct Case {
    std::int64_t width, height;
    bool tooLargeToCapture;  // refused before anything is captured
  } cases[] = {
      {600, 120, false},
      {4096, 15, false},
      {4097, 15, true},
      {15, 100000, true},
      {1400, 1000, false},  // 2.8 MB at 16 bits a pixel, 3.7 MB of Base64
      {1600, 1000, true},   // 3.2 MB, 4.3 MB of Base64
      {2000, 1200, true},
      {0, 0, false},        // the capture says what is wrong with it
      {-5, 9000, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TooLargeToCapture(c.width, c.height), c.tooLargeToCapture) << c.width << "x" << c.height;
    // What is refused before the capture is refused after it at any depth.
    if (c.tooLargeToCapture) {
      EXPECT_EQ(PictureProblem(c.width, c.height, (54 + c.width * 2 * c.height + 2) / 3 * 4),
                OcrFailure::kPictureTooLarge)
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
