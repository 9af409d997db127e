// The file "窗口.txt" beside the exe: where the main window was, its size and
// whether 窗口最前 was ticked, so that the next start puts them back. Records
// of marker, value, "*" and CR LF, as "jtpz.txt" holds its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/geometry.h"

namespace yz {

inline constexpr std::string_view kWindowMemoryFile = "\xB4\xB0\xBF\xDA.txt";  // 窗口.txt

struct WindowMemory {
  // The window's outer bounds as Window::SetBounds takes them; nothing when
  // the file holds no whole, sane position and size.
  std::optional<Rect> bounds{};
  bool topmost = false;

  bool operator==(const WindowMemory&) const = default;
};

// What the file's bytes say; a missing, damaged or foreign record reads as
// not remembered, never as a wrong place.
WindowMemory ParseWindowMemory(std::string_view fileBytes);
std::string FormatWindowMemory(const WindowMemory& memory);

}  // namespace yz
