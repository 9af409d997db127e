#include "ocr/local_ocr.h"

#include <cstdint>

#include "base/bmp.h"
#include "base/codepage.h"
#include "base/gbk.h"
#include "base/text.h"

namespace yz {
namespace {

// Rec. 601 luma, 0-255.
int Luma(int red, int green, int blue) { return (299 * red + 587 * green + 114 * blue) / 1000; }

// A 5-bit channel of a 16-bit pixel stretched to 8 bits.
int Widen5(int value) { return (value << 3) | (value >> 2); }

bool IsAsciiLetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A GBK line with a space kept only between two ASCII letters or digits, as
// between Latin words. The engine puts spaces between Chinese characters and
// where the script changes; the bank's questions have none there.
std::string KeepSpacesBetweenLatinWords(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  bool afterLatin = false;  // the last character kept was an ASCII letter or digit
  for (size_t i = 0; i < line.size();) {
    if (line[i] != ' ') {
      const size_t length = CharacterLength(line, i);
      afterLatin = length == 1 && IsAsciiLetterOrDigit(line[i]);
      out.append(line.substr(i, length));
      i += length;
      continue;
    }
    size_t next = i;
    while (next < line.size() && line[next] == ' ') ++next;
    if (afterLatin && next < line.size() && IsAsciiLetterOrDigit(line[next])) out.append(line.substr(i, next - i));
    i = next;
  }
  return out;
}

}  // namespace

std::optional<OcrPicture> PrepareOcrPicture(std::string_view bmp, bool invertDark, OcrColours colours) {
  const std::optional<BmpGeometry> in = ReadBmpGeometry(bmp);
  if (!in) return std::nullopt;
  const std::optional<BmpGeometry> out = PlanBmp(in->width, in->height, 24);
  if (!out) return std::nullopt;
  OcrPicture picture{.bmp = NewBmpFile(*out)};
  const auto* from = reinterpret_cast<const unsigned char*>(bmp.data()) + kBmpHeaderBytes;
  auto* to = reinterpret_cast<unsigned char*>(picture.bmp.data()) + kBmpHeaderBytes;
  std::uint64_t dark = 0;
  for (std::int32_t y = 0; y < in->height; ++y) {
    const unsigned char* source = from + y * in->stride;
    unsigned char* target = to + y * out->stride;
    for (std::int32_t x = 0; x < in->width; ++x) {
      int blue, green, red;
      if (in->bitCount == 16) {  // BI_RGB: 5 bits each of red, green and blue
        const int pixel = source[2 * x] | (source[2 * x + 1] << 8);
        red = Widen5((pixel >> 10) & 31);
        green = Widen5((pixel >> 5) & 31);
        blue = Widen5(pixel & 31);
      } else {
        const unsigned char* p = source + x * (in->bitCount / 8);
        blue = p[0];
        green = p[1];
        red = p[2];
      }
      const int luma = Luma(red, green, blue);
      if (colours == OcrColours::kGrey) red = green = blue = luma;
      target[3 * x] = static_cast<unsigned char>(blue);
      target[3 * x + 1] = static_cast<unsigned char>(green);
      target[3 * x + 2] = static_cast<unsigned char>(red);
      if (luma < 128) ++dark;
    }
  }
  const std::uint64_t pixels = static_cast<std::uint64_t>(in->width) * static_cast<std::uint64_t>(in->height);
  if (invertDark && 2 * dark > pixels) {
    picture.inverted = true;
    for (std::int32_t y = 0; y < out->height; ++y) {
      unsigned char* row = to + y * out->stride;
      for (std::int32_t i = 0; i < 3 * out->width; ++i) row[i] = static_cast<unsigned char>(255 - row[i]);
    }
  }
  return picture;
}

std::vector<std::string> OcrLines(std::string_view utf8) {
  std::vector<std::string> lines;
  const std::string gbk = FromUtf16Lossy(ToUtf16Lossy(utf8, CodePage::kUtf8), CodePage::kGbk);
  ForEachPiece(gbk, "\n", [&](std::string_view piece) {
    std::string line = KeepSpacesBetweenLatinWords(Trim(piece));
    if (!line.empty()) lines.push_back(std::move(line));
  });
  return lines;
}

}  // namespace yz
