/*
 * Standard Base64 by plain arithmetic: encoding packs each three bytes into a 24-bit group and
 * writes four 6-bit digits, padding a short last group with "=", and decoding reverses this
 * through Base64Value. Decoding drops blanks first and then accepts only one spelling per byte
 * string, so any text it turns into bytes is, blanks apart, exactly what EncodeBase64 writes for
 * them.
 */
#include "base/base64.h"

namespace yz {
namespace {

// Indexed by a 6-bit value 0 to 63, so the string's trailing zero is never reached.
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of a Base64 digit, or -1.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    // For "M" (0x4D) alone the group is 0x4D0000: digits 19 and 16 give "TQ", and left == 1 makes
    // the last two "=".
    unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
    if (left > 1) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[i + 2]);
    out += kBase64Alphabet[group >> 18 & 63];
    out += kBase64Alphabet[group >> 12 & 63];
    out += left > 1 ? kBase64Alphabet[group >> 6 & 63] : '=';
    out += left > 2 ? kBase64Alphabet[group & 63] : '=';
  }
  return out;
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string digits;
  digits.reserve(text.size());
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') digits += c;
  }
  // Padding makes every valid text a whole number of four-digit groups; an empty or all-blank text
  // passes and decodes to empty bytes.
  if (digits.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(digits.size() / 4 * 3);
  for (size_t i = 0; i < digits.size(); i += 4) {
    const bool last = i + 4 == digits.size();
    // "=" only at the end: "xx==" or "xxx=".
    const size_t padding = last ? (digits[i + 3] == '=') + (digits[i + 2] == '=' && digits[i + 3] == '=') : 0;
    unsigned group = 0;
    for (size_t k = 0; k < 4; ++k) {
      const int value = k < 4 - padding ? Base64Value(digits[i + k]) : 0;
      if (value < 0) return std::nullopt;
      group = group << 6 | static_cast<unsigned>(value);
    }
    // A padded group's unused low bits are zero in the one accepted spelling.
    if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF))) return std::nullopt;
    out += static_cast<char>(group >> 16);
    if (padding < 2) out += static_cast<char>(group >> 8 & 0xFF);
    if (padding < 1) out += static_cast<char>(group & 0xFF);
  }
  return out;
}

}  // namespace yz
