// The local OCR engine's portable parts: the picture it is given and the
// lines made of its text.
#include "ocr/local_ocr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/bmp.h"
#include "base/codepage.h"

namespace yz {
namespace {

// Blue, green and red of the pixel at (x, y) of a 24-bit picture, y counted
// from its top.
std::string Pixel24(const std::string& file, int x, int y) {
  const auto g = ReadBmpGeometry(file);
  if (!g || g->bitCount != 24) return "not 24-bit";
  const size_t row = static_cast<size_t>(g->height - 1 - y);
  return file.substr(kBmpHeaderBytes + row * g->stride + 3 * static_cast<size_t>(x), 3);
}

// A 2 x 2 picture in each depth: black and mid blue below, dark red and
// white above (the rows bottom-up, each padded to 4 bytes), its colours kept
// or made grey. 16-bit channels have 5 bits, which widen to slightly
// different bytes.
TEST(PrepareOcrPictureTest, EveryDepthBecomesA24BitPicture) {
  struct Case {
    int bitCount;
    std::string rows;
    std::string blue, darkRed;  // as the 24-bit picture holds them: blue, green, red
  } cases[] = {
      {32,
       std::string("\x00\x00\x00\x00\xC0\x40\x00\x00"
                   "\x00\x00\x80\x00\xFF\xFF\xFF\x00",
                   16),
       std::string("\xC0\x40\x00", 3), std::string("\x00\x00\x80", 3)},
      {24,
       std::string("\x00\x00\x00\xC0\x40\x00\x00\x00"
                   "\x00\x00\x80\xFF\xFF\xFF\x00\x00",
                   16),
       std::string("\xC0\x40\x00", 3), std::string("\x00\x00\x80", 3)},
      // 5-5-5 from the top bit down: red 16, green 8, blue 24; white is 0x7FFF.
      {16,
       std::string("\x00\x00\x18\x01"
                   "\x00\x40\xFF\x7F",
                   8),
       std::string("\xC6\x42\x00", 3), std::string("\x00\x00\x84", 3)},
  };
  for (const Case& c : cases) {
    const std::string bmp = AssembleBmp(2, 2, c.bitCount, c.rows);
    ASSERT_FALSE(bmp.empty()) << c.bitCount;
    const auto picture = PrepareOcrPicture(bmp, false);
    ASSERT_TRUE(picture) << c.bitCount;
    EXPECT_FALSE(picture->inverted);
    const auto g = ReadBmpGeometry(picture->bmp);
    ASSERT_TRUE(g) << c.bitCount;
    EXPECT_EQ(g->bitCount, 24);
    EXPECT_EQ(g->width, 2);
    EXPECT_EQ(g->height, 2);
    EXPECT_EQ(Pixel24(picture->bmp, 0, 1), std::string(3, '\0')) << c.bitCount;
    EXPECT_EQ(Pixel24(picture->bmp, 1, 1), c.blue) << c.bitCount;
    EXPECT_EQ(Pixel24(picture->bmp, 0, 0), c.darkRed) << c.bitCount;
    EXPECT_EQ(Pixel24(picture->bmp, 1, 0), std::string(3, '\xFF')) << c.bitCount;
    // For the local engine, each pixel its luma.
    const auto grey = PrepareOcrPicture(bmp, false, OcrColours::kGrey);
    ASSERT_TRUE(grey) << c.bitCount;
    EXPECT_EQ(Pixel24(grey->bmp, 0, 1), std::string(3, '\0')) << c.bitCount;
    EXPECT_EQ(Pixel24(grey->bmp, 1, 1), std::string(3, c.bitCount == 16 ? '\x3D' : '\x3B')) << c.bitCount;
    EXPECT_EQ(Pixel24(grey->bmp, 0, 0), std::string(3, c.bitCount == 16 ? '\x27' : '\x26')) << c.bitCount;
    EXPECT_EQ(Pixel24(grey->bmp, 1, 0), std::string(3, '\xFF')) << c.bitCount;
  }
}

TEST(PrepareOcrPictureTest, InvertsOnlyMostlyDarkPicturesAndOnlyWhenAsked) {
  struct Case {
    const char* what;
    int darkPixels;  // of 4, the first ones in the rows
    bool invertDark, inverted;
  } cases[] = {
      {"three dark pixels of four", 3, true, true},
      {"all dark", 4, true, true},
      {"half dark is not mostly dark", 2, true, false},
      {"one dark pixel", 1, true, false},
      {"not asked", 4, false, false},
  };
  for (const Case& c : cases) {
    std::string rows;
    for (int i = 0; i < 4; ++i) {
      rows += i < c.darkPixels ? std::string("\x10\x20\x30", 3) : std::string("\xF0\xE0\xD0", 3);
      if (i % 2 == 1) rows += std::string(2, '\0');  // row padding
    }
    const auto picture = PrepareOcrPicture(AssembleBmp(2, 2, 24, rows), c.invertDark);
    ASSERT_TRUE(picture) << c.what;
    EXPECT_EQ(picture->inverted, c.inverted) << c.what;
    // The first pixel of the file (bottom left) is dark, or light when inverted.
    const std::string first = picture->bmp.substr(kBmpHeaderBytes, 3);
    EXPECT_EQ(first, c.inverted ? std::string("\xEF\xDF\xCF", 3) : std::string("\x10\x20\x30", 3)) << c.what;
    // The padding stays zero.
    EXPECT_EQ(picture->bmp.substr(kBmpHeaderBytes + 6, 2), std::string(2, '\0')) << c.what;
  }
}

TEST(PrepareOcrPictureTest, RefusesWhatIsNoScreenshot) {
  const std::string good = AssembleBmp(2, 2, 24, std::string(16, '\x7F'));
  std::string compressed = good;
  compressed[30] = 1;  // BI_RLE8
  std::string eightBit = good;
  eightBit[28] = 8;
  const std::string cases[] = {
      "",         "BM",    "garbage bytes that are no picture at all, not even close", good.substr(0, good.size() - 1),
      compressed, eightBit};
  for (const std::string& bytes : cases) {
    EXPECT_FALSE(PrepareOcrPicture(bytes, true)) << testing::PrintToString(bytes);
  }
}

TEST(OcrLinesTest, SpacesStayOnlyBetweenLatinWords) {
  struct Case {
    const char* text;  // GBK here, UTF-8 for the function
    std::vector<std::string> lines;
  } cases[] = {
      {"下 列 哪 个 城 市", {"下列哪个城市"}},
      {"中 国 的 CPU 温 度", {"中国的CPU温度"}},
      {"第 3 题 ： 长 江", {"第3题：长江"}},
      {"首 都 是 ?", {"首都是?"}},
      {"Internet  Explorer 9 是 什 么", {"Internet  Explorer 9是什么"}},
      {"1 + 1 = ?", {"1+1=?"}},
      // 丄 is 81 41: its second byte is that of "A", and it is no Latin letter.
      {"丄 A", {"丄A"}},
      {"A 丄", {"A丄"}},
      {"  首 行  \n\n 次 行 \n", {"首行", "次行"}},
      {"\n \n", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OcrLines(GbkToUtf8(c.text)), c.lines) << c.text;
  }
}

TEST(OcrLinesTest, CharactersGbkLacksBecomeQuestionMarks) {
  // An emoji (one character, two UTF-16 units) and the Korean 한.
  const std::string text = GbkToUtf8("答 案 ") + "\xF0\x9F\x98\x80" + GbkToUtf8(" 是 ") + "\xED\x95\x9C";
  EXPECT_EQ(OcrLines(text), std::vector<std::string>{"答案?是?"});
}

}  // namespace
}  // namespace yz
