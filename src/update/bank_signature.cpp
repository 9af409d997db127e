#include "update/bank_signature.h"

#include <algorithm>

#include "base/base64.h"

namespace yz {
namespace {

// A P-256 SubjectPublicKeyInfo up to its point: SEQUENCE { SEQUENCE {
// id-ecPublicKey, prime256v1 }, BIT STRING of 66 bytes }, the point then
// being 0x04 (uncompressed), X and Y. Every such key starts so.
// (Its length is given: it holds a zero byte.)
constexpr std::string_view kP256KeyPrefix(
    "\x30\x59\x30\x13\x06\x07\x2A\x86\x48\xCE\x3D\x02\x01\x06\x08\x2A\x86\x48\xCE\x3D\x03\x01\x07\x03\x42\x00\x04", 27);

constexpr std::string_view kPemBegin = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kPemEnd = "-----END PUBLIC KEY-----";

// One DER INTEGER at der[at], as 32 big-endian bytes; at moves past it.
std::optional<std::string> ReadInteger(std::string_view der, size_t& at) {
  if (at + 2 > der.size() || der[at] != '\x02') return std::nullopt;
  const size_t length = static_cast<unsigned char>(der[at + 1]);
  at += 2;
  // Short-form lengths only: a P-256 number takes at most 33 bytes.
  if (length == 0 || length > 33 || at + length > der.size()) return std::nullopt;
  std::string_view value = der.substr(at, length);
  at += length;
  const auto first = static_cast<unsigned char>(value[0]);
  if (first & 0x80) return std::nullopt;  // negative
  if (first == 0 && length > 1) {
    // A leading zero only where the next byte would read as a sign.
    if (!(static_cast<unsigned char>(value[1]) & 0x80)) return std::nullopt;
    value.remove_prefix(1);
  }
  if (value.size() > 32) return std::nullopt;
  if (std::all_of(value.begin(), value.end(), [](char c) { return c == 0; })) return std::nullopt;
  return std::string(32 - value.size(), '\0').append(value);
}

// One number (32 bytes) as a DER INTEGER.
std::string Integer(std::string_view number) {
  const size_t skip = std::min(number.find_first_not_of('\0'), number.size() - 1);
  std::string value(number.substr(skip));
  if (static_cast<unsigned char>(value[0]) & 0x80) value.insert(value.begin(), '\0');
  return std::string{'\x02', static_cast<char>(value.size())} + value;
}

}  // namespace

std::optional<std::string> PublicKeyFromDer(std::string_view der) {
  if (der.size() != kP256KeyPrefix.size() + kPublicKeyBytes || !der.starts_with(kP256KeyPrefix)) return std::nullopt;
  return std::string(der.substr(kP256KeyPrefix.size()));
}

std::optional<std::string> PublicKeyFromPem(std::string_view pem) {
  const size_t begin = pem.find(kPemBegin);
  if (begin == std::string_view::npos) return std::nullopt;
  const size_t body = begin + kPemBegin.size();
  const size_t end = pem.find(kPemEnd, body);
  if (end == std::string_view::npos) return std::nullopt;
  const std::optional<std::string> der = DecodeBase64(pem.substr(body, end - body));
  if (!der) return std::nullopt;
  return PublicKeyFromDer(*der);
}

std::string PublicKeyDer(std::string_view point) { return std::string(kP256KeyPrefix).append(point); }

std::optional<std::string> SignatureFromDer(std::string_view der) {
  if (der.size() < 2 || der[0] != '\x30') return std::nullopt;
  const size_t length = static_cast<unsigned char>(der[1]);
  if (length >= 0x80 || 2 + length != der.size()) return std::nullopt;
  size_t at = 2;
  const std::optional<std::string> r = ReadInteger(der, at);
  if (!r) return std::nullopt;
  const std::optional<std::string> s = ReadInteger(der, at);
  if (!s || at != der.size()) return std::nullopt;
  return *r + *s;
}

std::string SignatureToDer(std::string_view signature) {
  const std::string body = Integer(signature.substr(0, 32)) + Integer(signature.substr(32, 32));
  return std::string{'\x30', static_cast<char>(body.size())} + body;
}

}  // namespace yz
