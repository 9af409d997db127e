// Whether a new question has settled in the capture rectangle, for 自动识别.
// Each capture is reduced to a fingerprint: the mean grey of cells of
// kFingerprintCell pixels. Two captures are alike when, the whole picture's
// shift in brightness aside, fewer than kChangedCellsForChange cells differ
// by more than kCellChange: a panel's shimmer, a few particles and small
// animations move a cell's mean little, while a question drawn, faded or
// typed in moves the cells its characters cover. A capture is read when it
// has settled and differs from the last one read; a blank panel (cells all
// about one grey) is never read. Settled means alike the capture before it,
// with its text no stronger (a fade still under way shows more contrast at
// each capture); and where something moves over the picture (cells change,
// if only a little), alike the two captures before it: the reader then reads
// the three's median, which leaves out what moves. Cases, on drawn frames:
// tests/capture/settle_watch_test.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

inline constexpr int kFingerprintCell = 8;       // pixels a side
inline constexpr int kCellChange = 32;           // greys, after the picture's shift
inline constexpr int kChangedCellsForChange = 2;
inline constexpr int kBlankSpread = 16;          // greys between the darkest and lightest cell
// Two captures whose cells all lie within kStillCell greys of each other,
// the picture's shift aside, show nothing moving.
inline constexpr int kStillCell = 4;
// A capture whose cells spread from their median this much more than the
// capture before it is still fading in.
inline constexpr double kFadeGrowth = 1.2;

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

// The per-pixel median of three captures of one size, by colour channel: a
// particle or a band that crosses a pixel in one of them is left out. Nothing
// when the three differ in size or depth, or are 16-bit pictures.
std::optional<std::string> MedianPicture(std::string_view a, std::string_view b, std::string_view c);

class SettleWatch {
 public:
  enum class Step {
    kWait,   // still changing, or the picture last read stays
    kRead,   // a new picture has settled: read it
    kBlank,  // a blank panel has settled: nothing to read, nothing to change
  };

  // What to do with the capture just made.
  Step Next(const Fingerprint& capture);
  // Whether the picture Next said to read settled over three captures, with
  // something moving over it: the median of the last three is read.
  bool ReadOverThree() const { return overThree_; }
  // Whether Next waits for a third capture alike, something moving over a
  // new picture that has settled: it need not wait a whole interval.
  bool AwaitsThird() const { return awaitsThird_; }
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
  int alikeInARow_ = 0;  // captures alike the one before them
  int unchanged_ = 0;
  bool overThree_ = false;
  bool awaitsThird_ = false;
};

}  // namespace yz
