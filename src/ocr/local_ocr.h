// The portable parts of the local OCR engine (ocr/local_ocr_engine_win.h):
// the picture as the engine reads it, and its text as the tool's lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

// A screenshot made ready for the engine.
struct OcrPicture {
  std::string bmp;        // a 24-bit BMP file, bottom-up, as bmp.h lays it out
  bool inverted = false;  // the picture was mostly dark and was turned light
};

// Whether a picture made ready keeps its colours (the service is sent them)
// or is made grey, each pixel its luma, for the local engine: on a coloured
// panel the engine thresholds each colour apart, and a channel where the
// panel's light band or pulse stands out more than the text yields Latin
// letters for a whole line (yellow on teal), where the grey reads right.
enum class OcrColours { kKept, kGrey };

// The BMP file of a screenshot (16, 24 or 32 bits, as ReadBmpGeometry
// accepts) as a 24-bit BMP: Leptonica reads 24-bit files right, but copies
// the rows of a 32-bit one as they are, so red and blue change places, and
// takes a 16-bit one for grey. With invertDark, a picture of which more than
// half the pixels are darker than the middle grey is inverted: light text on a
// dark background, as games draw it, becomes dark text on a light one.
// Nothing for any other bytes.
std::optional<OcrPicture> PrepareOcrPicture(std::string_view bmp, bool invertDark,
                                           OcrColours colours = OcrColours::kKept);

// The engine's text (UTF-8, lines ended by line feeds) as GBK lines, top to
// bottom: characters GBK lacks become "?", and a space stays only between two
// ASCII letters or digits, as between Latin words; the engine puts spaces
// between Chinese characters and where the script changes, which the bank's
// questions do not have. Empty lines are left out.
std::vector<std::string> OcrLines(std::string_view utf8);

}  // namespace yz
