// How a picture box fits its picture.
#include "toolkit/geometry.h"

#include <gtest/gtest.h>

namespace yz {
namespace {

TEST(FitPictureTest, ScalesDownAndCentres) {
  struct Case {
    int pictureWidth, pictureHeight;
    Rect fit;
  } cases[] = {
      {100, 100, {30, 45, 100, 100}},  // smaller: centred, not enlarged
      {160, 190, {0, 0, 160, 190}},
      {320, 190, {0, 47, 160, 95}},    // wider: by 160/320
      {160, 380, {40, 0, 80, 190}},    // taller: by 190/380
      {600, 120, {0, 79, 160, 32}},
      {1920, 1080, {0, 50, 160, 90}},
      {10000, 1, {0, 94, 160, 1}},     // never thinner than a pixel
      {101, 1, {29, 94, 101, 1}},      // offsets rounded down
      {0, 10, {}},
      {10, -1, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitPicture(c.pictureWidth, c.pictureHeight, 160, 190), c.fit) << c.pictureWidth << "x" << c.pictureHeight;
  }
  EXPECT_EQ(FitPicture(10, 10, 0, 190), Rect{});
}

}  // namespace
}  // namespace yz
