// Which characters an OCR engine reads as which, learned from a real engine:
// Debian's tesseract with its simplified-Chinese model, reading lines drawn
// as quiz panels draw them (five CJK faces, 12 to 20 px, light and dark and
// coloured panels, blur, noise, rough JPEG), of text that no benchmark query
// is made from (tools/nearbench/lookalikes.sh). A misreading into a look-alike
// (颁 for 颂, 偶 for 偈) is evidence for the entry that holds the character
// shown, where a misreading into any character is none.
#pragma once

#include <cstdint>
#include <span>

#include "near/comparable_form.h"

namespace yz {

// No numeral is read as another here: numbers are never taken for one
// another.
struct Lookalike {
  ComparableUnit read;   // what the engine gave
  ComparableUnit shown;  // what the screen showed
  std::uint16_t times;   // how often it read that character so
  std::uint16_t seen;    // of how many times the character was shown
};

// Every character the engine has read as `read`, least code first.
std::span<const Lookalike> LookalikesReadAs(ComparableUnit read);

// The chance that the engine reads the character shown as the one read,
// from how often it did (times of seen), kept clear of the certainty a few
// readings would claim.
double LookalikeChance(const Lookalike& lookalike);

// Whether the engine reads the character shown as the one read at least
// that often.
bool ReadsAs(ComparableUnit shown, ComparableUnit read, double atLeast);

}  // namespace yz
