/*
 * Geometry helpers for the region selector and the window placed beside the main window.
 * FrameFromDrag and FrameLargeEnough give the frame a drag marks and whether it can be taken.
 * HandlePositions and NotePosition place the handle boxes and the note around that frame.
 * PlaceBeside positions a window next to its owner within a work area. All of them are pure
 * arithmetic on the rectangles and sizes they are given.
 */
#include "setup/region_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "settings/capture_settings.h"

namespace yz {

// Example: press (100, 50) and release (40, 80) give width 60, height 30 and corner (40, 50). With
// press (100, 50) and release (100, 80), the width is 0 and the old corner stays.
Rect FrameFromDrag(Point press, Point release, Rect frame) {
  frame.height = std::abs(press.y - release.y);
  frame.width = std::abs(release.x - press.x);
  if (press.x != release.x && press.y != release.y) {
    frame.left = std::min(press.x, release.x);
    frame.top = std::min(press.y, release.y);
  }
  return frame;
}

bool FrameLargeEnough(Rect frame) { return frame.width >= kMinCaptureSide && frame.height >= kMinCaptureSide; }

Point NotePosition(Rect frame, int noteWidth, int noteHeight, int screenWidth, int screenHeight) {
  constexpr int kClearance = 12;  // a handle's size and a little more
  const int below = frame.top + frame.height + kClearance;
  const int above = frame.top - kClearance - noteHeight;
  // Example on a 1080-high screen with a 26-high note and a frame at top 900, height 170: below is
  // 1082, and 1082 + 26 overflows the screen. Above is 900 - 12 - 26 = 862, which is not negative,
  // so the note goes above. If above were negative too, the note would go below and be clamped.
  const int top = below + noteHeight <= screenHeight || above < 0 ? below : above;
  // When the note is wider than the screen, min gives a negative value and max turns it into 0.
  const int left = std::max(0, std::min(frame.left, screenWidth - noteWidth));
  return {left, std::max(0, std::min(top, screenHeight - noteHeight))};
}

std::array<Point, kHandleCount> HandlePositions(Rect frame, int handleWidth, int handleHeight) {
  const double l = frame.left, t = frame.top, w = frame.width, h = frame.height;
  const double hw = handleWidth, hh = handleHeight;
  const auto at = [](double x, double y) {
    return Point{static_cast<std::int32_t>(std::trunc(x)), static_cast<std::int32_t>(std::trunc(y))};
  };
  std::array<Point, kHandleCount> p;
  // Example: a frame at 80, 40, size 192 x 136, with 8-pixel handles puts this one at (272, 176),
  // the right one at (272, 104) and the top one at (168, 32).
  p[static_cast<int>(Handle::kBottomRight)] = at(l + w, t + h);
  p[static_cast<int>(Handle::kRight)] = at(l + w, t + h / 2 - hh / 2);
  p[static_cast<int>(Handle::kTopRight)] = at(l + w, t - hh);
  p[static_cast<int>(Handle::kBottom)] = at(l + w / 2 - hw, t + h);
  p[static_cast<int>(Handle::kBottomLeft)] = at(l - hw, t + h);
  p[static_cast<int>(Handle::kLeft)] = at(l - hw, t + h / 2 - hh);
  p[static_cast<int>(Handle::kTopLeft)] = at(l - hw, t - hh);
  p[static_cast<int>(Handle::kTop)] = at(l + w / 2 - hw, t - hh);
  return p;
}

Point PlaceBeside(Rect owner, int width, int height, Rect workArea) {
  const int ownerRight = owner.left + owner.width;
  const int workRight = workArea.left + workArea.width, workBottom = workArea.top + workArea.height;
  const int roomRight = workRight - ownerRight, roomLeft = owner.left - workArea.left;
  int left = ownerRight;
  // Example: the owner is at 1400, width 400, and the work area is 0 to 1920. A 600-wide window
  // has 120 to the right and 1400 to the left, so it opens at 800.
  if (width > roomRight && (width <= roomLeft || roomLeft > roomRight)) left = owner.left - width;
  // Kept on the monitor; its left and top edges win where it is too large.
  left = std::max(workArea.left, std::min(left, workRight - width));
  const int top = std::max(workArea.top, std::min(owner.top, workBottom - height));
  return {left, top};
}

}  // namespace yz
