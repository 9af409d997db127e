// The comparable form of a text, in which near matches compare a query with
// the entries: half width, without punctuation, spaces or line breaks, ASCII
// letters in lower case. OCR misreads punctuation and spacing more than
// anything else, and neither tells two questions apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "base/gbk.h"

namespace yz {

// One character of the comparable form: an ASCII letter (lower case) or
// digit as its byte, a double-byte character as lead << 8 | trail.
using ComparableUnit = std::uint16_t;

// The unit of one double-byte character (kOne, kTen).
constexpr ComparableUnit UnitOf(std::string_view character) {
  return static_cast<ComparableUnit>(static_cast<unsigned char>(character[0]) << 8 |
                                     static_cast<unsigned char>(character[1]));
}

// GBK's punctuation and symbols: row A1 (、。“”《》…, the ideographic
// space), the box drawing of row A9, the symbols that GBK added before the
// pinyin letters of row A8, and the vertical punctuation forms of row A6.
constexpr bool IsPunctuationOrSymbol(unsigned lead, unsigned trail) {
  return lead == 0xA1 || lead == 0xA9 || (lead == 0xA8 && trail < 0xA1) || (lead == 0xA6 && trail >= 0xE0);
}

// Calls unit(ComparableUnit) for each unit of the comparable form, and
// skipped(byte) for each character that makes none (punctuation, a space, a
// line break), with its first byte. The full-width forms of row A3 become
// what HalfWidth makes of them; a lead byte at the very end is no character.
template <typename F, typename G>
void ForEachComparableUnit(std::string_view text, F&& unit, G&& skipped) {
  const auto asciiUnit = [](unsigned c) -> int {
    if (c >= '0' && c <= '9') return static_cast<int>(c);
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return static_cast<int>(c | 0x20);
    return -1;
  };
  for (size_t k = 0; k < text.size();) {
    const auto lead = static_cast<unsigned char>(text[k]);
    if (lead < 0x80) {
      if (const int u = asciiUnit(lead); u >= 0) {
        unit(static_cast<ComparableUnit>(u));
      } else {
        skipped(lead);
      }
      ++k;
      continue;
    }
    if (k + 1 == text.size()) break;
    const auto trail = static_cast<unsigned char>(text[k + 1]);
    k += 2;
    if (lead == 0xA3 && trail >= 0xA1 && trail <= 0xFE) {
      if (const int u = asciiUnit(trail - 0x80u); u >= 0) {
        unit(static_cast<ComparableUnit>(u));
      } else {
        skipped(lead);
      }
    } else if (!IsPunctuationOrSymbol(lead, trail)) {
      unit(static_cast<ComparableUnit>(lead << 8 | trail));
    } else {
      skipped(lead);
    }
  }
}

template <typename F>
void ForEachComparableUnit(std::string_view text, F&& unit) {
  ForEachComparableUnit(text, std::forward<F>(unit), [](unsigned char) {});
}

// Whether the unit is a digit or a Chinese numeral (一 to 十, 百, 千, 万, 零,
// 两): questions that differ only in a number are different questions.
// Worked out once, not at every call: the look-alike table's checks at
// compile time ask IsNumeral of thousands of units.
inline constexpr ComparableUnit kNumeralUnits[] = {
    UnitOf(kZero), UnitOf(kOne), UnitOf(kTwo),     UnitOf(kThree),    UnitOf(kFour),       UnitOf(kFive),
    UnitOf(kSix),  UnitOf(kSeven), UnitOf(kEight), UnitOf(kNine),     UnitOf(kTen),        UnitOf(kHundred),
    UnitOf(kThousand), UnitOf(kTenThousand), UnitOf(kTwoOf)};

constexpr bool IsNumeral(ComparableUnit unit) {
  if (unit >= '0' && unit <= '9') return true;
  for (ComparableUnit numeral : kNumeralUnits) {
    if (unit == numeral) return true;
  }
  return false;
}

// The units of a question number at the start of a comparable form (第12题,
// 12), which the screen need not show and a bank need not hold.
size_t QuestionNumberUnits(const std::vector<ComparableUnit>& units);

// What a recognised line may carry in front of the words a bank holds: a
// question number (12. 第12题：) or an option's letter (A. B、), both without
// their punctuation in the comparable form. A letter counts only before a
// Chinese character, where no English word goes on.
size_t LeadingMarkUnits(const std::vector<ComparableUnit>& units);

// The comparable form of a text: its half-width form less ASCII punctuation,
// spaces and control bytes, and less the GBK punctuation and symbol rows.
std::vector<ComparableUnit> ComparableUnits(std::string_view text);
// How many double-byte characters the comparable form holds.
size_t ComparableDoubleByteCount(std::string_view text);

}  // namespace yz
