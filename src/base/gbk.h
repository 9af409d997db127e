// The GBK characters the tool's code names, and how long a character is. A
// byte >= 0x80 starts a double-byte character; its trail byte may be any
// byte from 0x40 up, ASCII letters and '@' among them, so a walk over a text
// steps over a character whole.
//
// The characters are spelled as bytes because the clang-built fuzzers cannot
// compile literals to GBK (tests/base/gbk_test.cpp pins each to its
// literal).
#pragma once

#include <cstddef>
#include <string_view>

namespace yz {

// True when the byte starts a double-byte character.
inline bool IsLeadByte(char c) { return static_cast<unsigned char>(c) >= 0x80; }

// The bytes of the character at `at`: 2 for a lead byte with a byte after
// it, else 1 (a lead byte at the very end is a character of one byte).
inline size_t CharacterLength(std::string_view text, size_t at) {
  return IsLeadByte(text[at]) && at + 1 < text.size() ? 2 : 1;
}

// GB2312's ideographs, with the places their level leaves empty: leads B0
// to F7, trails A1 to FE, 72 rows of 94. The tables generated from Unihan
// (bank/pinyin_table.inc, near/part_table.inc) run in this order.
inline constexpr int kGb2312IdeographPlaces = 72 * 94;

// Where the character of these two bytes stands among GB2312's ideographs,
// row by row; -1 for any other character.
inline int Gb2312IdeographPlace(unsigned char lead, unsigned char trail) {
  if (lead < 0xB0 || lead > 0xF7 || trail < 0xA1 || trail > 0xFE) return -1;
  return (lead - 0xB0) * 94 + (trail - 0xA1);
}

// Punctuation of row A1.
inline constexpr std::string_view kIdeographicSpace = "\xA1\xA1";     // 　
inline constexpr std::string_view kIdeographicComma = "\xA1\xA2";     // 、
inline constexpr std::string_view kIdeographicFullStop = "\xA1\xA3";  // 。
inline constexpr std::string_view kOpenTitle = "\xA1\xB6";            // 《
inline constexpr std::string_view kCloseLenticular = "\xA1\xBF";      // 】
inline constexpr std::string_view kMultiplicationSign = "\xA1\xC1";   // ×

// The full-width forms of ASCII punctuation, row A3.
inline constexpr std::string_view kFullWidthOpenParen = "\xA3\xA8";    // （
inline constexpr std::string_view kFullWidthCloseParen = "\xA3\xA9";   // ）
inline constexpr std::string_view kFullWidthComma = "\xA3\xAC";        // ，
inline constexpr std::string_view kFullWidthFullStop = "\xA3\xAE";     // ．
inline constexpr std::string_view kFullWidthColon = "\xA3\xBA";        // ：
inline constexpr std::string_view kFullWidthSemicolon = "\xA3\xBB";    // ；
inline constexpr std::string_view kFullWidthQuestionMark = "\xA3\xBF"; // ？

// Words of the bank's entries and of what the tool shows.
inline constexpr std::string_view kAnswer = "\xB4\xF0\xB0\xB8";  // 答案
inline constexpr std::string_view kChoose = "\xD1\xA1";          // 选
inline constexpr std::string_view kOrdinal = "\xB5\xDA";         // 第, before a question's number
inline constexpr std::string_view kQuestionCounter = "\xCC\xE2"; // 题, after it

// The Chinese numerals.
inline constexpr std::string_view kZero = "\xC1\xE3";         // 零
inline constexpr std::string_view kOne = "\xD2\xBB";          // 一
inline constexpr std::string_view kTwo = "\xB6\xFE";          // 二
inline constexpr std::string_view kThree = "\xC8\xFD";        // 三
inline constexpr std::string_view kFour = "\xCB\xC4";         // 四
inline constexpr std::string_view kFive = "\xCE\xE5";         // 五
inline constexpr std::string_view kSix = "\xC1\xF9";          // 六
inline constexpr std::string_view kSeven = "\xC6\xDF";        // 七
inline constexpr std::string_view kEight = "\xB0\xCB";        // 八
inline constexpr std::string_view kNine = "\xBE\xC5";         // 九
inline constexpr std::string_view kTen = "\xCA\xAE";          // 十
inline constexpr std::string_view kHundred = "\xB0\xD9";      // 百
inline constexpr std::string_view kThousand = "\xC7\xA7";     // 千
inline constexpr std::string_view kTenThousand = "\xCD\xF2";  // 万
inline constexpr std::string_view kTwoOf = "\xC1\xBD";        // 两, two of a kind

}  // namespace yz
