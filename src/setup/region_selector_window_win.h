// The region selector: a translucent borderless overlay over the whole
// virtual screen on which the user drags a rectangle, adjusts it with eight
// handles through the system's move-and-size loop, and double-clicks it to
// hand it to the configuration window. Everything is in physical pixels.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "setup/region_geometry.h"
#include "ui/window_win.h"

namespace yz {

class CaptureConfigWindow;

class RegionSelectorWindow {
 public:
  static constexpr BYTE kAlpha = 70;

  RegionSelectorWindow(CaptureConfigWindow& config, const std::string& runDirectory);

  // Loads the overlay (or brings it back) and shows it: after a double-click
  // it shows the frame where it was left; after Escape it starts afresh.
  void Open();
  ui::Window& window() { return window_; }
  ui::Control& operator[](std::string_view name) { return window_[name]; }

  // The frame in screen coordinates.
  Rect Frame();

 private:
  void OnCreated();
  void Release(Point release);
  // Runs the system's move (or size, from the box's edge or corner) loop on
  // the frame until the button is released.
  void Track(WPARAM command);
  void LayoutHandles();
  void SetBoxesVisible(bool visible);
  // Hides the overlay, captures the frame into "sss.bmp" and hands both to
  // the configuration window; a frame the service could not read stays,
  // with a note that says why.
  void TakeFrame();
  void ShowNote(std::string_view text);
  Point Origin() const;  // the virtual screen's top-left corner

  CaptureConfigWindow& config_;
  const std::string& runDirectory_;
  ui::Window window_;
  ui::Control& frame_;  // the red frame
  ui::Control& note_;   // says why a double-click did not take the frame
  std::vector<ui::Control*> handles_;  // its eight handles, in the order of their table
  // The press of the last drag on the background, screen pixels; it
  // outlives the window.
  Point press_;
};

}  // namespace yz
