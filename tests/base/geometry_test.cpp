// How a picture box fits its picture.
#include "base/geometry.h"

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

// A remembered window goes back on screen: moved the least into the work
// area of the monitor nearest it, whatever became of the one it was on.
TEST(KeptWithinTest, MovesTheLeastIntoTheArea) {
  const Rect area{0, 0, 1920, 1040};
  struct Case {
    const char* name;
    Rect window, kept;
  } cases[] = {
      {"inside", {100, 80, 243, 398}, {100, 80, 243, 398}},
      {"past the right edge", {1800, 80, 243, 398}, {1677, 80, 243, 398}},
      {"above the top", {100, -50, 243, 398}, {100, 0, 243, 398}},
      {"on a monitor that is gone", {-1500, 2000, 243, 398}, {0, 642, 243, 398}},
      {"larger than the area", {-10, -10, 2000, 1200}, {0, 0, 2000, 1200}},
  };
  for (const Case& c : cases) EXPECT_EQ(KeptWithin(c.window, area), c.kept) << c.name;
  // A second monitor left of the first.
  EXPECT_EQ(KeptWithin({-2000, 100, 243, 398}, {-1280, 0, 1280, 1024}), (Rect{-1280, 100, 243, 398}));
}

}  // namespace
}  // namespace yz
