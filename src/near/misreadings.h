// Which differences between a line read and an entry an OCR engine makes.
// An engine reads a character as one that looks like it (颁 for 颂, 己 for
// 已, 大 for 太) and drops or adds a thin one; it does not read 小 for 大,
// 西 for 东 or 圣 for 仙, nor add a 不. A difference that no engine makes is
// another question's word: 太阳系中体积最小的行星 is not 最大's question
// misread, and showing that entry's answer would be a wrong answer shown.
//
// Two characters count as a misreading when tesseract was seen reading the
// one shown as the one read (near/lookalikes.h: 国 as 四 too, though it
// reads 国 right thousands of times for each), or when their
// drawn shapes are alike (near/shapes.h), which stands for the engines whose
// misreadings were never counted, a cloud service's among them. Opposites
// never do, however alike their shapes (上 and 下, 左 and 右). Letters and
// digits are the engine's own business: a letter read for a character, or
// one letter for another, is a misreading; a number read as another number
// is another question, which the near matches tell apart on their own.
// Cases: MisreadingsTest.Table in tests/near/misreadings_test.cpp.
#pragma once

#include <vector>

#include "near/comparable_form.h"

namespace yz {

// 不, 没 (没有), 非, 无 and 未: added or dropped, they turn a question
// into its opposite, and an engine adds or drops none of them.
bool IsNegation(ComparableUnit unit);

// Whether the two characters are opposites (大 and 小, 东 and 西, 早 and
// 晚, 诗仙 and 诗圣's 仙 and 圣 among them): a question that asks with one
// of them is another question than the one that asks with the other.
bool AreOpposites(ComparableUnit a, ComparableUnit b);

// Whether the engine loses its way in the character now and then, reading
// it as characters it was seen to read it as only once each: in
// kOftenMisread of its showings or more, of those it saw often enough to
// tell, or for a character too rare to have been seen often, outside
// GB2312's common level. Such a character read as another may still be
// misread, where a character the engine reads right nearly always (大, 东,
// 最) read as another is another word. Tesseract reads some 38% of the
// characters it misreads as ones it was never seen to read them as, most
// of them rare and drawn in many strokes (鹉 as 静).
inline constexpr double kOftenMisread = 0.08;
bool OftenMisread(ComparableUnit shown);

// Whether the character shown, read as one no engine was seen to read it
// as, may still be misread: the engine loses its way in it (OftenMisread),
// or the two are drawn with a part in common (near/parts.h: 笋 read as 筹,
// 菊 as 芍), as a fifth of such misreadings are. Not for opposites.
bool MayBeMisread(ComparableUnit shown, ComparableUnit read);

// Whether an engine may read the character shown as the one read.
bool IsMisreading(ComparableUnit shown, ComparableUnit read);

// Whether the difference is another word's: two characters, neither a
// letter or digit nor both numerals, that no engine reads as each other
// and that MayBeMisread does not take for a misreading either.
bool IsOtherWord(ComparableUnit shown, ComparableUnit read);

// Every double-byte character an engine may read as `read` by its count or
// shape, least code first, `read` itself aside: those OftenMisread accepts
// for any reading are not listed.
std::vector<ComparableUnit> MisreadFrom(ComparableUnit read);

}  // namespace yz
