// How alike two Chinese characters are drawn, whatever engine reads them: an
// OCR engine misreads a character as one that looks like it (己 for 已, 末 for
// 未, 颁 for 颂), never as an unrelated one, and a cloud engine's misreadings
// are not the ones tesseract taught near/lookalikes.h. tools/gen_shape_table.py
// drew the 6763 GB2312 ideographs in three faces (WenQuanYi Micro Hei, Noto
// Sans and Noto Serif CJK) and compared where their strokes run, by
// direction, and their blurred pictures. By that measure a character of many
// strokes resembles many others and a simple one few, so a pair's likeness is
// taken relative to how alike each of the two is to its fifty nearest: 1 is
// the same drawing, 0 a pair as alike as those are on average. Only each
// character's eight most alike, at kShapeAlike or above, are kept. Shapes say
// nothing of meaning: 左右 and 远近 are drawn alike. The cases are in
// tests/near/shapes_test.cpp.
#pragma once

#include <span>

#include "near/comparable_form.h"

namespace yz {

// The least likeness the table keeps: shapes this alike are taken for one
// another. About one pair of characters in a thousand is this alike, and so
// are more than a quarter of the misreadings tesseract makes often (many of
// the rest are no look-alikes, but a character read across its neighbour's
// strokes). The same 32 as ALIKE in tools/gen_shape_table.py.
inline constexpr double kShapeAlike = 32 / 255.0;

// The likeness of the two characters' shapes, 0 to 1, the same either way
// round: 1 for the same unit, 0 for a pair the table does not hold and for
// anything that is not a GB2312 ideograph.
double ShapeLikeness(ComparableUnit a, ComparableUnit b);

// Whether the two characters are drawn alike enough to be read for one
// another: a likeness of kShapeAlike or more.
bool ShapesAlike(ComparableUnit a, ComparableUnit b);

struct ShapeNeighbour {
  ComparableUnit unit;
  double likeness;
};

// Every character drawn alike with this one, least code first.
std::span<const ShapeNeighbour> ShapeNeighbours(ComparableUnit unit);

}  // namespace yz
