/*
 * Builds and checks the headers of the tool's bottom-up, uncompressed BMP files. PlanBmp works out
 * every size in 64 bits and is the one gate for dimensions. NewBmpFile and AssembleBmp write
 * headers for a geometry it accepted, and ReadBmpGeometry passes the fields it parses through
 * PlanBmp again, so a file that is read obeys the same limits as one that is written.
 */
#include "base/bmp.h"

namespace yz {
namespace {

void PutLittleEndian(std::string& out, size_t offset, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLittleEndian(std::string_view in, size_t offset, int bytes) {
  std::uint64_t value = 0;
  // Reads from the highest byte down so each shift moves the earlier bytes up; bytes 2A 01 give
  // 0x012A.
  for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[offset + i]);
  return value;
}

}  // namespace

std::optional<BmpGeometry> PlanBmp(std::int32_t width, std::int32_t height, int bitCount) {
  if (width <= 0 || height <= 0) return std::nullopt;
  if (bitCount != 16 && bitCount != 24 && bitCount != 32) return std::nullopt;
  BmpGeometry g{.width = width, .height = height, .bitCount = static_cast<std::uint16_t>(bitCount)};
  // Rows are padded to whole 32-bit words: width 3 at 24 bits is 72 bits, (72 + 31) >> 5 = 3
  // words, so the stride is 12 bytes.
  g.stride = ((static_cast<std::uint64_t>(width) * g.bitCount + 31) >> 5) << 2;
  g.pixelBytes = g.stride * static_cast<std::uint64_t>(height);
  g.fileBytes = kBmpHeaderBytes + g.pixelBytes;
  if (g.fileBytes > kMaxBmpFileBytes) return std::nullopt;
  return g;
}

std::string NewBmpFile(const BmpGeometry& g) {
  std::string file(static_cast<size_t>(g.fileBytes), '\0');
  file[0] = 'B';
  file[1] = 'M';
  PutLittleEndian(file, 2, g.fileBytes, 4);
  PutLittleEndian(file, 10, kBmpHeaderBytes, 4);  // where the pixels start
  PutLittleEndian(file, 14, 40, 4);               // info header size
  PutLittleEndian(file, 18, static_cast<std::uint32_t>(g.width), 4);
  // A positive height: the rows run from the bottom of the rectangle upward.
  PutLittleEndian(file, 22, static_cast<std::uint32_t>(g.height), 4);
  PutLittleEndian(file, 26, 1, 2);  // planes
  PutLittleEndian(file, 28, g.bitCount, 2);
  // Compression (BI_RGB), image size, resolutions and colours stay 0.
  return file;
}

std::string AssembleBmp(std::int32_t width, std::int32_t height, int bitCount, std::string_view rows) {
  const std::optional<BmpGeometry> g = PlanBmp(width, height, bitCount);
  if (!g || rows.size() != g->pixelBytes) return {};
  std::string file = NewBmpFile(*g);
  file.replace(kBmpHeaderBytes, rows.size(), rows);
  return file;
}

std::optional<BmpGeometry> ReadBmpGeometry(std::string_view file) {
  if (file.size() < kBmpHeaderBytes || file[0] != 'B' || file[1] != 'M') return std::nullopt;
  // Offsets 10, 14, 26 and 30 must hold what NewBmpFile writes: pixels at 54, a 40-byte info
  // header, one plane and no compression.
  if (GetLittleEndian(file, 10, 4) != kBmpHeaderBytes || GetLittleEndian(file, 14, 4) != 40) return std::nullopt;
  if (GetLittleEndian(file, 26, 2) != 1 || GetLittleEndian(file, 30, 4) != 0) return std::nullopt;
  // A colour table announced (biClrUsed) would be read from past the header
  // by whoever draws the picture: the tool's files have none.
  if (GetLittleEndian(file, 46, 4) != 0) return std::nullopt;
  const auto width = static_cast<std::int32_t>(GetLittleEndian(file, 18, 4));
  // A top-down file's negative height, or a width above 2^31 - 1, reads as a value <= 0 here, and
  // PlanBmp refuses it.
  const auto height = static_cast<std::int32_t>(GetLittleEndian(file, 22, 4));
  const std::optional<BmpGeometry> g = PlanBmp(width, height, static_cast<int>(GetLittleEndian(file, 28, 2)));
  // Bytes after the rows are allowed; only a file too short for its rows is refused.
  if (!g || file.size() < g->fileBytes) return std::nullopt;
  return g;
}

}  // namespace yz
