/*
 * Lossy conversion tries the whole text first. Only when that fails does it go character by
 * character, so a bad character costs only itself.
 */
#include "base/codepage.h"

#include "base/text.h"

namespace yz {
namespace {

// Bytes of the character that starts with this byte, in the code page.
size_t CharacterLength(std::string_view text, size_t i, CodePage page) {
  const auto lead = static_cast<unsigned char>(text[i]);
  size_t n = 1;
  if (page == CodePage::kGbk) {
    n = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
  } else if (lead >= 0xF0) {
    n = 4;
  } else if (lead >= 0xE0) {
    n = 3;
  } else if (lead >= 0xC0) {
    n = 2;
  }
  // The length follows the lead byte alone, and min clamps a character cut off at the end to the
  // bytes that are left.
  return std::min(n, text.size() - i);
}

}  // namespace

std::u16string ToUtf16Lossy(std::string_view text, CodePage from) {
  std::u16string whole = ToUtf16(text, from);
  if (!whole.empty() || text.empty()) return whole;
  // Character by character: only the ones that fail become "?".
  for (size_t i = 0; i < text.size();) {
    const size_t n = CharacterLength(text, i, from);
    const std::u16string one = ToUtf16(text.substr(i, n), from);
    if (one.empty()) {
      whole += u'?';
      // Stepping one byte rather than n lets a byte that only looked like a lead be tried again as
      // the start of the next character, so UTF-8 "a\xFFb" becomes "a?b".
      i += 1;
    } else {
      whole += one;
      i += n;
    }
  }
  return whole;
}

std::string FromUtf16Lossy(std::u16string_view text, CodePage to) {
  std::string whole = FromUtf16(text, to);
  if (!whole.empty() || text.empty()) return whole;
  for (size_t i = 0; i < text.size();) {
    // A surrogate pair is converted as one unit, so a character outside the BMP does not turn into
    // two failures.
    const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                      text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    const size_t n = pair ? 2 : 1;
    const std::string one = FromUtf16(text.substr(i, n), to);
    whole += one.empty() ? std::string("?") : one;
    i += n;
  }
  return whole;
}

std::string GbkFromUtf8(std::string_view utf8) {
  return FromUtf16Lossy(ToUtf16Lossy(TextFromBytes(utf8), CodePage::kUtf8), CodePage::kGbk);
}

}  // namespace yz
