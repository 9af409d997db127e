#include "web/url_encoding.h"

#include "base/codepage.h"
#include "base/hex.h"

namespace yz {
namespace {

bool IsAsciiAlnum(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

int FormUrlEscape(const char* source, long sourceLength, char* destination, long capacity) {
  if (!source || !destination || sourceLength <= 0 || capacity <= 0) return 0;
  long i = 0;
  for (long s = 0; s < sourceLength && i < capacity; ++s) {
    const auto c = static_cast<unsigned char>(source[s]);
    if (IsAsciiAlnum(c)) {
      destination[i++] = static_cast<char>(c);
    } else if (c == ' ') {
      destination[i++] = '+';
    } else {
      if (i + 3 >= capacity) {
        // A half-written escape would corrupt the body: end the text at what
        // fitted and tell the caller nothing usable came out.
        destination[i] = '\0';
        return 0;
      }
      destination[i++] = '%';
      destination[i++] = kUpperHexDigits[c >> 4];
      destination[i++] = kUpperHexDigits[c & 15];
    }
  }
  destination[i] = '\0';
  return static_cast<int>(i);
}

std::string UrlEscapeComponent(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') || byte == '-' ||
        byte == '.' || byte == '_' || byte == '~') {
      out += c;
    } else {
      out += '%';
      out += kUpperHexDigits[byte >> 4];
      out += kUpperHexDigits[byte & 0xF];
    }
  }
  return out;
}

std::string FormUrlEscape(std::string_view source) {
  if (source.empty()) return {};
  // Every byte takes at most 3, and one position more keeps the last escape
  // clear of capacity.
  const long capacity = static_cast<long>(source.size()) * 3 + 1;
  std::string out(static_cast<size_t>(capacity) + 1, '\0');
  const int written = FormUrlEscape(source.data(), static_cast<long>(source.size()), out.data(), capacity);
  out.resize(static_cast<size_t>(written));
  return out;
}

std::string UrlDecode(std::string_view text, bool fromUtf8) {
  std::string out;
  out.reserve(text.size());
  for (size_t p = 0; p < text.size(); ++p) {
    const int high = p + 2 < text.size() ? HexDigitValue(text[p + 1]) : -1;
    const int low = p + 2 < text.size() ? HexDigitValue(text[p + 2]) : -1;
    if (text[p] != '%' || high < 0 || low < 0) {
      out += text[p];
      continue;
    }
    // A zero byte would end the text here: drop it, as the reply's %00 carries nothing.
    if (const int byte = high * 16 + low; byte != 0) out += static_cast<char>(byte);
    p += 2;
  }
  return fromUtf8 ? GbkFromUtf8(out) : out;
}

}  // namespace yz
