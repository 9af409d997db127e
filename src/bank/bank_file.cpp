#include "bank/bank_file.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/hex.h"
#include "base/random.h"
#include "base/text.h"
#include "base/text_markers.h"

namespace yz {
namespace {

int KeySeed(std::string_view key) {
  int seed = 0;
  for (char c : key) seed += static_cast<signed char>(c);
  return seed;
}

}  // namespace

std::int64_t ParseHexItem(std::string_view item) {
  constexpr double kRange = 9223372036854775808.0;  // 2^63
  std::int64_t value = 0;
  bool trail = false;  // whether this byte is the second of a double-byte character
  for (char c : item) {
    const auto byte = static_cast<unsigned char>(c);
    // Upper-casing leaves a trail byte alone, so a lower-case trail letter is
    // no digit, while an upper-case one is.
    // d - 1: the digit's value, or -2 for a byte that is none.
    const int hex = HexDigitValue(c);
    const int digit = (trail && byte >= 'a' && byte <= 'f') || hex < 0 ? -2 : hex;
    trail = !trail && byte >= 0x80;
    // Exact in 64-bit integers while |value| < 2^48; beyond that the rounding
    // of double precision decides, and a result out of range becomes the
    // smallest value, as the x86 conversion gives.
    if (value > -(std::int64_t{1} << 48) && value < (std::int64_t{1} << 48)) {
      value = value * 16 + digit;
    } else {
      const double next = std::trunc(static_cast<double>(value) * 16 + digit);
      value = (next >= -kRange && next < kRange) ? static_cast<std::int64_t>(next) : INT64_MIN;
    }
  }
  return value;
}

std::string UnscrambleBank(std::string_view payload, std::string_view key) {
  const int seed = KeySeed(key);
  SeedRandom(seed);
  std::string out;
  out.reserve(payload.size() / 3 + 1);
  std::int64_t i = 0;
  ForEachPiece(payload, ",", [&](std::string_view item) {
    ++i;
    const std::int64_t v = ParseHexItem(item) & 0xFF;
    const std::int64_t t = key.empty() ? 0 : static_cast<signed char>(key[i % key.size()]);
    const std::int64_t r = Random(1, 10000);
    out += static_cast<char>(static_cast<std::uint64_t>(v - (t + seed + r + i)) & 0xFF);
  });
  return out;
}

std::string ScrambleBank(std::string_view plain, std::string_view key) {
  const int seed = KeySeed(key);
  SeedRandom(seed);
  std::string out;
  out.reserve(plain.size() * 3);
  for (size_t k = 0; k < plain.size(); ++k) {
    const std::int64_t i = static_cast<std::int64_t>(k) + 1;
    const std::int64_t t = key.empty() ? 0 : static_cast<signed char>(key[i % key.size()]);
    const std::int64_t r = Random(1, 10000);
    const auto v = static_cast<std::uint64_t>(static_cast<unsigned char>(plain[k]) + t + seed + r + i) & 0xFF;
    if (k) out += ',';
    out += kUpperHexDigits[v >> 4];
    out += kUpperHexDigits[v & 15];
  }
  return out;
}

std::string DecodeBankFile(std::string_view fileBytes) {
  const std::string text = TextFromBytes(fileBytes);
  return TextFromBytes(UnscrambleBank(TextBetween(text, kPayloadMarker, kFieldEnd), kBankKey));
}

std::string BankFileVersion(std::string_view fileBytes) {
  return TextBetween(TextFromBytes(fileBytes), kVersionMarker, kFieldEnd);
}

std::string EncodeBankFile(std::string_view plain, std::string_view version) {
  std::string file;
  file.append(kVersionMarker).append(version).append(kFieldEnd).append("\r\n");
  file.append(kPayloadMarker).append(ScrambleBank(plain, kBankKey)).append(kFieldEnd).append("\r\n");
  return file;
}

std::string BankFileProblem(std::string_view fileBytes) {
  if (fileBytes.empty()) return "\xCE\xC4\xBC\xFE\xCA\xC7\xBF\xD5\xB5\xC4";  // 文件是空的
  const std::string text = TextFromBytes(fileBytes);
  const size_t marker = FindOnCharacter(text, kPayloadMarker);
  // 文件里没有题目部分
  if (marker == std::string::npos) return "\xCE\xC4\xBC\xFE\xC0\xEF\xC3\xBB\xD3\xD0\xCC\xE2\xC4\xBF\xB2\xBF\xB7\xD6";
  const size_t begin = marker + kPayloadMarker.size();
  const size_t end = FindOnCharacter(text, kFieldEnd, begin);
  if (end == std::string::npos) {
    // 题目部分没有结尾，文件可能没有下载完
    return "\xCC\xE2\xC4\xBF\xB2\xBF\xB7\xD6\xC3\xBB\xD3\xD0\xBD\xE1\xCE\xB2\xA3\xAC"
           "\xCE\xC4\xBC\xFE\xBF\xC9\xC4\xDC\xC3\xBB\xD3\xD0\xCF\xC2\xD4\xD8\xCD\xEA";
  }
  const std::string_view payload = std::string_view(text).substr(begin, end - begin);
  if (payload.empty()) return "\xCC\xE2\xC4\xBF\xB2\xBF\xB7\xD6\xCA\xC7\xBF\xD5\xB5\xC4";  // 题目部分是空的
  size_t itemNumber = 0;
  std::string bad;
  ForEachPiece(payload, ",", [&](std::string_view item) {
    ++itemNumber;
    if (!bad.empty()) return;
    item = Trim(item, " \t\r\n");
    const bool hex = !item.empty() && item.size() <= 2 &&
                     std::all_of(item.begin(), item.end(), [](char c) { return HexDigitValue(c) >= 0; });
    if (!hex) {
      // 题目部分第N项不是十六进制数，文件已损坏
      bad = "\xCC\xE2\xC4\xBF\xB2\xBF\xB7\xD6\xB5\xDA" + std::to_string(itemNumber) +
            "\xCF\xEE\xB2\xBB\xCA\xC7\xCA\xAE\xC1\xF9\xBD\xF8\xD6\xC6\xCA\xFD\xA3\xAC\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5";
    }
  });
  if (!bad.empty()) return bad;
  // The tool reads the text up to its first zero byte: a bank with one
  // inside would load cut short there, without a word.
  const std::string plain = UnscrambleBank(payload, kBankKey);
  if (const size_t zero = plain.find('\0'); zero != std::string::npos) {
    // 题目解开后第N个字节是零，题库会在那里中断
    return "\xCC\xE2\xC4\xBF\xBD\xE2\xBF\xAA\xBA\xF3\xB5\xDA" + std::to_string(zero + 1) +
           "\xB8\xF6\xD7\xD6\xBD\xDA\xCA\xC7\xC1\xE3\xA3\xAC\xCC\xE2\xBF\xE2\xBB\xE1\xD4\xDA\xC4\xC7\xC0\xEF\xD6\xD0\xB6\xCF";
  }
  bool anyEntry = false;
  ForEachPiece(plain, kEntrySeparator, [&](std::string_view entry) { anyEntry = anyEntry || !entry.empty(); });
  // 题目部分解开后没有一道题
  if (!anyEntry) return "\xCC\xE2\xC4\xBF\xB2\xBF\xB7\xD6\xBD\xE2\xBF\xAA\xBA\xF3\xC3\xBB\xD3\xD0\xD2\xBB\xB5\xC0\xCC\xE2";
  return {};
}

}  // namespace yz
