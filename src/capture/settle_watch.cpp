#include "capture/settle_watch.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "base/bmp.h"

namespace yz {
namespace {

// The grey of the pixel at p, in the file's bit count: 16 bits as 5-5-5.
int GreyAt(const unsigned char* p, int bitCount) {
  int r, g, b;
  if (bitCount == 16) {
    const unsigned v = p[0] | (p[1] << 8);
    b = static_cast<int>((v & 0x1F) << 3);
    g = static_cast<int>(((v >> 5) & 0x1F) << 3);
    r = static_cast<int>(((v >> 10) & 0x1F) << 3);
  } else {
    b = p[0];
    g = p[1];
    r = p[2];
  }
  return (r * 77 + g * 150 + b * 29) >> 8;
}

}  // namespace

std::optional<Fingerprint> FingerprintOf(std::string_view bmp) {
  const std::optional<BmpGeometry> g = ReadBmpGeometry(bmp);
  if (!g) return std::nullopt;
  Fingerprint f{.width = g->width,
                .height = g->height,
                .columns = (g->width + kFingerprintCell - 1) / kFingerprintCell,
                .rows = (g->height + kFingerprintCell - 1) / kFingerprintCell,
                .cells = {}};
  std::vector<std::uint32_t> sums(static_cast<size_t>(f.columns) * f.rows), counts(sums.size());
  const auto* pixels = reinterpret_cast<const unsigned char*>(bmp.data()) + kBmpHeaderBytes;
  const int bytesPerPixel = g->bitCount / 8;
  for (std::int32_t y = 0; y < g->height; ++y) {
    // Rows are stored bottom first; cells count from the top.
    const unsigned char* row = pixels + static_cast<size_t>(g->height - 1 - y) * g->stride;
    const size_t cellRow = static_cast<size_t>(y / kFingerprintCell) * f.columns;
    for (std::int32_t x = 0; x < g->width; ++x) {
      const size_t cell = cellRow + static_cast<size_t>(x / kFingerprintCell);
      sums[cell] += static_cast<std::uint32_t>(GreyAt(row + static_cast<size_t>(x) * bytesPerPixel, g->bitCount));
      ++counts[cell];
    }
  }
  f.cells.resize(sums.size());
  for (size_t i = 0; i < sums.size(); ++i) f.cells[i] = static_cast<std::uint8_t>(sums[i] / counts[i]);
  return f;
}

namespace {

int Median(std::vector<int> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// How far each cell of b lies from a's, the picture's shift aside: the
// median of the cells' differences, which a panel that brightens or dims as
// a whole moves and a question drawn on it does not. Both have cells, as many.
std::vector<int> ShiftedDifferences(const Fingerprint& a, const Fingerprint& b) {
  std::vector<int> differences(a.cells.size());
  if (differences.empty()) return differences;
  for (size_t i = 0; i < a.cells.size(); ++i) differences[i] = int{b.cells[i]} - int{a.cells[i]};
  const int shift = Median(differences);
  for (int& d : differences) d = std::abs(d - shift);
  return differences;
}

// How many of the differences exceed greys.
std::ptrdiff_t Beyond(const std::vector<int>& differences, int greys) {
  return std::count_if(differences.begin(), differences.end(), [greys](int d) { return d > greys; });
}

bool SameSize(const Fingerprint& a, const Fingerprint& b) {
  return a.width == b.width && a.height == b.height && a.cells.size() == b.cells.size();
}

// How far the cells lie from their median, on average: the strength of the text.
double Spread(const Fingerprint& f) {
  if (f.cells.empty()) return 0;
  const int median = Median({f.cells.begin(), f.cells.end()});
  long total = 0;
  for (const std::uint8_t cell : f.cells) total += std::abs(int{cell} - median);
  return static_cast<double>(total) / static_cast<double>(f.cells.size());
}

}  // namespace

bool Alike(const Fingerprint& a, const Fingerprint& b) {
  return SameSize(a, b) && Beyond(ShiftedDifferences(a, b), kCellChange) < kChangedCellsForChange;
}

bool LooksBlank(const Fingerprint& f) {
  if (f.cells.empty()) return true;
  const auto [darkest, lightest] = std::minmax_element(f.cells.begin(), f.cells.end());
  return *lightest - *darkest <= kBlankSpread;
}

std::optional<std::string> MedianPicture(std::string_view a, std::string_view b, std::string_view c) {
  const std::optional<BmpGeometry> g = ReadBmpGeometry(a);
  if (!g || g->bitCount == 16 || ReadBmpGeometry(b) != g || ReadBmpGeometry(c) != g) return std::nullopt;
  std::string median(a);
  // Byte by byte: each is one channel of a pixel (or a row's padding, or the
  // 32-bit pictures' unused byte, alike in all three).
  for (size_t i = kBmpHeaderBytes; i < median.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]),
               z = static_cast<unsigned char>(c[i]);
    median[i] = static_cast<char>(std::max(std::min(x, y), std::min(std::max(x, y), z)));
  }
  return median;
}

SettleWatch::Step SettleWatch::Next(const Fingerprint& capture) {
  // One pass over the cells tells both whether the two are alike and whether anything moves.
  const bool comparable = previous_ && SameSize(*previous_, capture);
  const std::vector<int> changes = comparable ? ShiftedDifferences(*previous_, capture) : std::vector<int>();
  const bool alike = comparable && Beyond(changes, kCellChange) < kChangedCellsForChange &&
                     Spread(capture) <= Spread(*previous_) * kFadeGrowth + 1;
  const bool still = alike && Beyond(changes, kStillCell) == 0;
  previous_ = capture;
  overThree_ = awaitsThird_ = false;
  if (!alike) {
    alikeInARow_ = 0;
    unchanged_ = 0;
    return Step::kWait;
  }
  ++alikeInARow_;
  if (lastRead_ && Alike(*lastRead_, capture)) {
    ++unchanged_;
    return Step::kWait;
  }
  unchanged_ = 0;
  // Something moves over it: the next capture, for three to take the median of.
  if (!still && alikeInARow_ < 2) {
    awaitsThird_ = true;
    return Step::kWait;
  }
  overThree_ = alikeInARow_ >= 2;
  lastRead_ = capture;
  return LooksBlank(capture) ? Step::kBlank : Step::kRead;
}

void SettleWatch::Reset() {
  previous_.reset();
  lastRead_.reset();
  alikeInARow_ = 0;
  unchanged_ = 0;
  overThree_ = awaitsThird_ = false;
}

}  // namespace yz
