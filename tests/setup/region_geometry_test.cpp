// The frame a drag marks on the region selector, where its handles sit, and
// where 截图配置 opens beside the main window.
#include "setup/region_geometry.h"

#include <gtest/gtest.h>

namespace yz {
namespace {

constexpr Rect kLayoutFrame{80, 40, 192, 136};

TEST(FrameFromDragTest, Table) {
  struct Case {
    const char* name;
    Point press, release;
    Rect frame;
  } cases[] = {
      {"down and right", {100, 50}, {300, 200}, {100, 50, 200, 150}},
      {"up and left", {300, 200}, {100, 50}, {100, 50, 200, 150}},
      {"up and right", {100, 200}, {300, 50}, {100, 50, 200, 150}},
      {"down and left", {300, 50}, {100, 200}, {100, 50, 200, 150}},
      {"a click keeps the corner", {500, 500}, {500, 500}, {80, 40, 0, 0}},
      {"horizontal keeps the corner", {300, 70}, {100, 70}, {80, 40, 200, 0}},
      {"vertical keeps the corner", {10, 300}, {10, 100}, {80, 40, 0, 200}},
      {"negative screen coordinates", {-300, -20}, {-100, 40}, {-300, -20, 200, 60}},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameFromDrag(c.press, c.release, kLayoutFrame), c.frame) << c.name;
}

// The service reads sides of 15 pixels and more: a frame it cannot read is
// not taken.
TEST(FrameLargeEnoughTest, Table) {
  struct Case {
    Rect frame;
    bool enough;
  } cases[] = {
      {{100, 50, 15, 15}, true},  {{100, 50, 200, 150}, true}, {{-50, -20, 15, 400}, true},
      {{100, 50, 14, 15}, false}, {{100, 50, 15, 14}, false},  {{100, 50, 4, 3}, false},
      {{100, 50, 0, 0}, false},   {{100, 50, 600, 1}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FrameLargeEnough(c.frame), c.enough) << c.frame.width << "x" << c.frame.height;
  }
}

// The note about a frame too small sits under it, clear of the handles,
// unless the screen ends there; it never leaves the screen.
TEST(NotePositionTest, Table) {
  struct Case {
    const char* name;
    Rect frame;
    Point at;
  } cases[] = {
      {"under the frame", {100, 50, 10, 10}, {100, 72}},
      {"above it at the screen's foot", {100, 770, 10, 10}, {100, 734}},
      {"at the right edge, pulled in", {1250, 50, 10, 10}, {880, 72}},
      {"left of the screen, pulled in", {-30, 50, 10, 10}, {0, 72}},
      {"a tall frame with no room either side", {100, 10, 10, 780}, {100, 776}},
  };
  for (const Case& c : cases) EXPECT_EQ(NotePosition(c.frame, 400, 24, 1280, 800), c.at) << c.name;
}

TEST(HandlePositionsTest, AroundTheMarkedFrame) {
  const auto at = HandlePositions({100, 50, 200, 150}, 8, 8);
  const auto is = [&](Handle h) { return at[static_cast<int>(h)]; };
  EXPECT_EQ(is(Handle::kBottomRight), (Point{300, 200}));
  EXPECT_EQ(is(Handle::kRight), (Point{300, 121}));  // centred on its edge
  EXPECT_EQ(is(Handle::kTopRight), (Point{300, 42}));
  EXPECT_EQ(is(Handle::kBottom), (Point{192, 200}));
  EXPECT_EQ(is(Handle::kBottomLeft), (Point{92, 200}));
  EXPECT_EQ(is(Handle::kLeft), (Point{92, 117}));   // half a handle higher than centred
  EXPECT_EQ(is(Handle::kTopLeft), (Point{92, 42}));
  EXPECT_EQ(is(Handle::kTop), (Point{192, 42}));
}

TEST(HandlePositionsTest, TruncatesTowardZero) {
  // 0 + 0.5 - 8 = -7.5 becomes -7, not -8.
  EXPECT_EQ(HandlePositions({0, 0, 1, 1}, 8, 8)[static_cast<int>(Handle::kTop)], (Point{-7, -8}));
  EXPECT_EQ(HandlePositions({0, 0, 1, 1}, 8, 8)[static_cast<int>(Handle::kRight)], (Point{1, -3}));
}

// 截图配置 (258 x 413) opens beside the main window (243 x 398) on the side
// with room, never over it, and on the owner's monitor.
TEST(PlaceBesideTest, Table) {
  constexpr Rect kScreen{0, 0, 1280, 760};  // a work area above a 40-pixel task bar
  struct Case {
    const char* name;
    Rect owner, workArea;
    Point at;
  } cases[] = {
      {"near the left edge: right of it", {10, 100, 243, 398}, kScreen, {253, 100}},
      {"in the middle: right of it", {500, 200, 243, 398}, kScreen, {743, 200}},
      {"right fits to the pixel", {779, 100, 243, 398}, kScreen, {1022, 100}},
      {"near the right edge: left of it", {1000, 100, 243, 398}, kScreen, {742, 100}},
      {"at the right edge, partly off it: left of it", {1150, 100, 243, 398}, kScreen, {892, 100}},
      {"low on the screen: raised to the work area's foot", {10, 600, 243, 398}, kScreen, {253, 347}},
      {"above the screen: lowered onto it", {10, -50, 243, 398}, kScreen, {253, 0}},
      {"too narrow for either side: the roomier, kept on the monitor", {200, 0, 243, 398}, {0, 0, 700, 600},
       {442, 0}},
      {"too narrow, more room on the left", {250, 0, 243, 398}, {0, 0, 700, 600}, {0, 0}},
      {"a second monitor at negative coordinates", {-1900, 100, 243, 398}, {-1920, 0, 1920, 1040}, {-1657, 100}},
      {"its right edge: left of the owner, on that monitor", {-250, 100, 243, 398}, {-1920, 0, 1920, 1040},
       {-508, 100}},
      {"a monitor above the primary one", {100, -900, 243, 398}, {0, -1080, 1920, 1040}, {343, -900}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceBeside(c.owner, 258, 413, c.workArea), c.at) << c.name;
}

}  // namespace
}  // namespace yz
