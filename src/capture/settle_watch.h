// Whether a new question has settled in the capture rectangle, for 自动识别.
// Each capture is reduced to a fingerprint: the mean grey of cells of
// kFingerprintCell pixels. Two captures are alike when, the whole picture's
// shift in brightness aside, fewer than kChangedCellsForChange cells differ
// by more than kCellChange: a panel's shimmer, a few particles and small
// animations move a cell's mean little, while a question drawn, faded or
// typed in moves the cells its characters cover. A capture is read when it
// has settled (alike the capture before it) and differs from the last one
// read; a blank panel (cells all about one grey) is never read. Cases, on
// drawn frames: tests/capture/settle_watch_test.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace yz {

inline constexpr int kFingerprintCell = 8;       // pixels a side
inline constexpr int kCellChange = 32;           // greys, after the picture's shift
inline constexpr int kChangedCellsForChange = 2;
inline constexpr int kBlankSpread = 16;          // greys between the darkest and lightest cell

struct Fingerprint {
  std::int32_t width = 0, height = 0;  // the capture's, in pixels
  std::int32_t columns = 0, rows = 0;
  std::vector<std::uint8_t> cells;  // mean grey, row by row from the top

  bool operator==(const Fingerprint&) const = default;
};

// The fingerprint of a BMP file as the screen capture makes it (16, 24 or 32
// bits); nothing for other bytes.
std::optional<Fingerprint> FingerprintOf(std::string_view bmp);

// Whether the two captures show the same thing: same size, and alike.
bool Alike(const Fingerprint& a, const Fingerprint& b);
// Whether the capture holds nothing to read: every cell about one grey.
bool LooksBlank(const Fingerprint& f);

class SettleWatch {
 public:
  enum class Step {
    kWait,   // still changing, or the picture last read stays
    kRead,   // a new picture has settled: read it
    kBlank,  // a blank panel has settled: nothing to read, nothing to change
  };

  // What to do with the capture just made.
  Step Next(const Fingerprint& capture);
  // The picture Next said to read was not read after all (the service's
  // pause between requests): the next settled capture is read.
  void Unread() { lastRead_.reset(); }
  // Forgets every capture: 自动识别 turned on again, or the rectangle moved.
  void Reset();
  // How many captures in a row have shown the picture last read, as it
  // stays on the screen: 自动识别 captures less often then.
  int Unchanged() const { return unchanged_; }

 private:
  std::optional<Fingerprint> previous_;
  std::optional<Fingerprint> lastRead_;
  int unchanged_ = 0;
};

}  // namespace yz
