// Whether two Chinese characters are drawn with a part in common: the same
// radical (笋 and 筹 under 竹, 菊 and 芍 under 艹) or the same first or last
// part by their Cangjie codes (two letters of codes of three or more). An OCR engine that loses its way in a
// character of many strokes often keeps the part it made out and guesses
// the rest: a fifth of tesseract's misreadings into characters that look
// nothing alike keep the radical, where one pair in fifty of the characters
// a line may hold in a place does. tools/gen_part_table.py wrote the table
// from Debian's Unihan files. The one-stroke radicals (一 丨 丶 丿 乙 亅)
// name no part anyone sees and count for nothing. A part in common says
// nothing of meaning: 江 and 河 share theirs. Cases: PartsTest in
// tests/near/parts_test.cpp.
#pragma once

#include "near/comparable_form.h"

namespace yz {

// Whether the two GB2312 ideographs, not the same, share a radical, or the
// first or last two letters of their Cangjie codes; false for anything else.
bool DrawnWithSamePart(ComparableUnit a, ComparableUnit b);

}  // namespace yz
