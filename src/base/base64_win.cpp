/*
 * Encodes through CryptBinaryToStringA in two calls: one learns the size and the other fills a
 * buffer of that size.
 */
#include "base/base64_win.h"

#include <windows.h>
#include <wincrypt.h>

namespace yz {

std::string BytesToBase64(std::string_view bytes) {
  if (bytes.empty()) return {};
  constexpr DWORD kFlags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  const auto size = static_cast<DWORD>(bytes.size());
  DWORD chars = 0;  // counts the terminating zero
  if (!CryptBinaryToStringA(data, size, kFlags, nullptr, &chars) || chars == 0) return {};
  std::string text(chars, '\0');
  if (!CryptBinaryToStringA(data, size, kFlags, text.data(), &chars)) return {};
  // The buffer was sized to include the terminator, so cutting at the first zero leaves only the
  // text.
  text.resize(text.find('\0'));
  return text;
}

}  // namespace yz
