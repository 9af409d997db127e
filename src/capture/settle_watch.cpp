#include "capture/settle_watch.h"

#include <algorithm>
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

bool Alike(const Fingerprint& a, const Fingerprint& b) {
  if (a.width != b.width || a.height != b.height || a.cells.size() != b.cells.size()) return false;
  if (a.cells.empty()) return true;
  // The picture's shift: the median of the cells' differences, which a panel
  // that brightens or dims as a whole moves and a question drawn on it does not.
  std::vector<int> differences(a.cells.size());
  for (size_t i = 0; i < a.cells.size(); ++i) differences[i] = int{b.cells[i]} - int{a.cells[i]};
  std::vector<int> sorted = differences;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
  const int shift = sorted[sorted.size() / 2];
  int changed = 0;
  for (const int d : differences) {
    if (std::abs(d - shift) > kCellChange && ++changed >= kChangedCellsForChange) return false;
  }
  return true;
}

bool LooksBlank(const Fingerprint& f) {
  if (f.cells.empty()) return true;
  const auto [darkest, lightest] = std::minmax_element(f.cells.begin(), f.cells.end());
  return *lightest - *darkest <= kBlankSpread;
}

SettleWatch::Step SettleWatch::Next(const Fingerprint& capture) {
  const bool settled = previous_ && Alike(*previous_, capture);
  previous_ = capture;
  if (!settled) {
    unchanged_ = 0;
    return Step::kWait;
  }
  if (lastRead_ && Alike(*lastRead_, capture)) {
    ++unchanged_;
    return Step::kWait;
  }
  unchanged_ = 0;
  lastRead_ = capture;
  return LooksBlank(capture) ? Step::kBlank : Step::kRead;
}

void SettleWatch::Reset() {
  previous_.reset();
  lastRead_.reset();
  unchanged_ = 0;
}

}  // namespace yz
