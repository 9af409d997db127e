// The BMP file of a capture: sizes, headers and row order, and fitting a
// picture into a picture box.
#include "base/bmp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/geometry.h"

namespace yz {
namespace {

// memcpy copies the four bytes into the value, so no unaligned pointer is read.
std::uint32_t U32(const std::string& file, size_t offset) {
  std::uint32_t value;
  std::memcpy(&value, file.data() + offset, 4);
  return value;
}
std::uint16_t U16(const std::string& file, size_t offset) {
  std::uint16_t value;
  std::memcpy(&value, file.data() + offset, 2);
  return value;
}

// Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits take 9 bytes, rounded up to a
// stride of 12. The file is 54 header bytes plus stride times height, as 54 + 12 = 66 and 54 + 20
// × 3 = 114.
TEST(BmpTest, SizesAndHeaders) {
  struct Case {
    int width, height, bitCount;
    std::uint64_t stride, fileBytes;
  } cases[] = {
      {5, 3, 32, 20, 114},
      {10, 10, 24, 32, 374},
      {3, 1, 24, 12, 66},  // 9 bytes of pixels and 3 of padding
      {3, 2, 16, 8, 70},
      {1, 1, 32, 4, 58},
      {1, 1, 24, 4, 58},
      {1, 1, 16, 4, 58},
  };
  for (const Case& c : cases) {
    const auto g = PlanBmp(c.width, c.height, c.bitCount);
    ASSERT_TRUE(g) << c.width << "x" << c.height << "@" << c.bitCount;
    EXPECT_EQ(g->stride, c.stride) << c.width << "x" << c.height << "@" << c.bitCount;
    EXPECT_EQ(g->fileBytes, c.fileBytes) << c.width << "x" << c.height << "@" << c.bitCount;

    const std::string rows(static_cast<size_t>(g->pixelBytes), '\x5A');
    const std::string file = AssembleBmp(c.width, c.height, c.bitCount, rows);
    ASSERT_EQ(file.size(), c.fileBytes);
    EXPECT_EQ(file.substr(0, 2), "BM");
    // The header holds the file size at 2, a zero reserved field at 6, the pixel offset 54 at 10
    // and the info header size 40 at 14. Width, height, one plane and the bit count follow, and
    // every field from 30 to 53 must be zero.
    EXPECT_EQ(U32(file, 2), c.fileBytes);
    EXPECT_EQ(U32(file, 6), 0u);
    EXPECT_EQ(U32(file, 10), 54u);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(static_cast<int>(U32(file, 18)), c.width);
    EXPECT_EQ(static_cast<int>(U32(file, 22)), c.height);
    EXPECT_EQ(U16(file, 26), 1);
    EXPECT_EQ(U16(file, 28), c.bitCount);
    for (size_t offset = 30; offset < 54; offset += 4) EXPECT_EQ(U32(file, offset), 0u) << offset;
    EXPECT_EQ(file.substr(54), rows);
    // Reading the assembled file back gives the same size, so the writer and the reader agree.
    EXPECT_EQ(ReadBmpGeometry(file)->fileBytes, c.fileBytes);
  }
}

TEST(BmpTest, RowsStayInTheOrderGiven) {
  // Bottom row first, as the system delivers them: the file keeps that order.
  std::string rows;
  rows.append("\x01\x01\x01\x00", 4).append("\x02\x02\x02\x00", 4);
  const std::string file = AssembleBmp(1, 2, 32, rows);
  // One pixel at 32 bits makes each row 4 bytes, so byte 54 starts the first row given and byte 58
  // the second.
  EXPECT_EQ(file[54], '\x01');
  EXPECT_EQ(file[58], '\x02');
}

// PlanBmp refuses a width or height of zero or below, any bit count but 16, 24 or 32, and sizes
// past the 256 MB cap, and AssembleBmp then gives an empty string. 8192 × 8192 × 4 pixel bytes
// plus the header passes the cap; 8191 × 8191 stays under it.
TEST(BmpTest, RefusesWhatNoCaptureCanHold) {
  struct Case {
    int width, height, bitCount;
  } cases[] = {
      {0, 10, 32}, {10, 0, 32}, {-1, 10, 32}, {10, -5, 32}, {-2147483647 - 1, 1, 32},
      {5, 5, 8},  {5, 5, 1},    {5, 5, 0},    {5, 5, 48},
      // Sizes whose 32-bit arithmetic would wrap to a small buffer.
      {65536, 65536, 32}, {2147483647, 2147483647, 32}, {1073741824, 4, 32},
      // Just past the cap of 256 MB.
      {8192, 8192, 32},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(PlanBmp(c.width, c.height, c.bitCount)) << c.width << "x" << c.height << "@" << c.bitCount;
    EXPECT_EQ(AssembleBmp(c.width, c.height, c.bitCount, "\x01\x02\x03\x04"), "");
  }
  EXPECT_TRUE(PlanBmp(8191, 8191, 32));
  // Rows of the wrong length are refused too.
  EXPECT_EQ(AssembleBmp(1, 1, 32, std::string(3, 'x')), "");
}

// Each mutation changes one byte of a good 2×2 24-bit file. Offset 25 is the height's high byte,
// so 0xFF makes the height negative, a top-down layout. Offset 46 is the count of colours used.
TEST(BmpTest, ReadsOnlyCompleteFilesOfItsOwnLayout) {
  const std::string good = AssembleBmp(2, 2, 24, std::string(16, '\x7F'));
  ASSERT_TRUE(ReadBmpGeometry(good));
  struct Case {
    const char* name;
    size_t offset;
    char value;
  } mutations[] = {
      {"signature", 0, 'X'}, {"pixel offset", 10, 55}, {"info size", 14, 12},
      {"planes", 26, 2},     {"bit count", 28, 8},      {"compression", 30, 1},
      {"negative height", 25, '\xFF'},
      {"a colour table announced", 46, 1},
  };
  for (const Case& m : mutations) {
    std::string bad = good;
    bad[m.offset] = m.value;
    EXPECT_FALSE(ReadBmpGeometry(bad)) << m.name;
  }
  // A file one byte short, and empty input, are refused as well.
  EXPECT_FALSE(ReadBmpGeometry(good.substr(0, good.size() - 1)));
  EXPECT_FALSE(ReadBmpGeometry(""));
}

}  // namespace
}  // namespace yz
