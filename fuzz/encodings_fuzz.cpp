// UrlDecode, FormUrlEscape and EncodeBase64 on arbitrary bytes: no crash, no
// write past the caller's buffer, and escaping then decoding gives the bytes
// back (a space as "+", which decoding leaves alone, and no zero bytes).
// Input: a capacity byte, then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "base/base64.h"
#include "fuzz_check.h"
#include "web/url_encoding.h"

using yz::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const long capacity = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  // Exactly capacity + 1 bytes, so AddressSanitizer sees any write beyond.
  const auto buffer = std::make_unique<char[]>(static_cast<size_t>(capacity) + 1);
  const int written = yz::FormUrlEscape(bytes.data(), static_cast<long>(bytes.size()), buffer.get(), capacity);
  Check(written >= 0 && written <= capacity);
  if (written > 0) Check(buffer[static_cast<size_t>(written)] == '\0');

  const std::string escaped = yz::FormUrlEscape(bytes);
  std::string expected;
  for (char c : bytes) {
    if (c != '\0') expected += c == ' ' ? '+' : c;
  }
  Check(yz::UrlDecode(escaped) == expected);
  if (written > 0) Check(escaped.starts_with(std::string_view(buffer.get(), static_cast<size_t>(written))));

  Check(yz::UrlDecode(bytes).size() <= bytes.size());
  yz::UrlDecode(bytes, true);

  const std::string base64 = yz::EncodeBase64(bytes);
  Check(base64.size() == (bytes.size() + 2) / 3 * 4);
  Check(base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
        std::string::npos);
  return 0;
}
