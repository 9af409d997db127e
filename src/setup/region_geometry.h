// The arithmetic of the region selector: the frame a drag marks and where
// its eight handles sit; and where 截图配置 opens beside the main window.
#pragma once

#include <array>
#include <cstdint>

#include "base/geometry.h"

namespace yz {

// The frame after a drag from press to release. Its size is the distance
// between them; its corner is the upper left of the two points, but when they
// share an x or a y the frame keeps its corner (a click without moving gives
// a 0 x 0 frame where the frame was).
Rect FrameFromDrag(Point press, Point release, Rect frame);

// Whether the service can read a capture of the frame: both sides at least
// kMinCaptureSide pixels.
bool FrameLargeEnough(Rect frame);

// Where a note of that size about the frame goes on a screen of that size:
// under the frame, clear of its handles, or above it when there is no room
// below; its left edge with the frame's, and kept on the screen.
Point NotePosition(Rect frame, int noteWidth, int noteHeight, int screenWidth, int screenHeight);

// The eight handles, in the order they are placed.
enum class Handle { kBottomRight, kRight, kTopRight, kBottom, kBottomLeft, kLeft, kTopLeft, kTop };
inline constexpr int kHandleCount = 8;

// Top-left corner of each handle of size handleWidth x handleHeight around
// the frame, indexed by Handle. The corner handles sit just outside the
// frame's corners; the coordinates are worked out in floating point and
// truncated toward zero. Only the right handle is centred on its edge: the
// left, top and bottom ones sit half a handle higher or further left.
std::array<Point, kHandleCount> HandlePositions(Rect frame, int handleWidth, int handleHeight);

// Where a window of that outer size opens beside its owner, so that it
// covers none of it (a Home run answers in the owner meanwhile): right of the
// owner when it fits within the work area of the owner's monitor, else left
// of it, else on the side with more room; its top with the owner's. Always
// within the work area as far as the window fits there, so on a monitor too
// narrow for either side it covers the least of the owner it can.
// Screen pixels; a work area may start at negative coordinates (a monitor
// left of or above the primary one).
Point PlaceBeside(Rect owner, int width, int height, Rect workArea);

}  // namespace yz
