#include "capture/settle_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bmp.h"

namespace yz {
namespace {

constexpr int kWidth = 320, kHeight = 64;

// A panel as a game draws it: a background that may shimmer (brighten and
// dim as a whole, with a light band sweeping across) and carry particles,
// and a question of glyph-like characters, shown at some strength (a fade)
// or only its first characters (a type-out).
struct Panel {
  std::vector<int> question;  // a code a character; empty: a blank panel
  double strength = 1;        // 0 to 1: how far the question has faded in
  size_t shown = SIZE_MAX;    // characters typed out so far
  int frame = 0;              // the background's moment
  bool shimmer = false;
  int ink = 235;              // the text's grey, on a panel of 60
};

// Whether the pixel (x, y) of a 14-pixel character of that code is ink: strokes
// of a 3 x 3 grid, a bit of the code each, like the strokes of a glyph.
bool Ink(int code, int x, int y) {
  for (int stroke = 0; stroke < 9; ++stroke) {
    if (!((code >> stroke) & 1)) continue;
    const int at = 2 + (stroke % 3) * 5;
    if (stroke < 6 ? (y == at || y == at + 1) : (x == at || x == at + 1)) return true;
  }
  return false;
}

int Grey(const Panel& p, int x, int y) {
  double ground = 60;
  if (p.shimmer) {
    ground += 10 * std::sin(p.frame * 0.9);                                   // the whole panel pulses
    ground += 5 * std::cos((x - p.frame * 23) * 0.05);                        // a soft band sweeps across
    for (int i = 0; i < 6; ++i) {                                            // particles drift
      const int px = (37 * i + 11 * p.frame) % kWidth, py = (13 * i + 5 * p.frame) % kHeight;
      if (std::abs(x - px) <= 1 && std::abs(y - py) <= 1) ground += 100;
    }
  }
  const int column = (x - 8) / 16, inX = (x - 8) % 16, inY = y - 24;
  if (x >= 8 && column < static_cast<int>(std::min(p.shown, p.question.size())) && inX < 14 && inY >= 0 &&
      inY < 14 && Ink(p.question[static_cast<size_t>(column)], inX, inY)) {
    return static_cast<int>(ground + (p.ink - ground) * p.strength);
  }
  return static_cast<int>(ground);
}

std::string Picture(const Panel& p) {
  const BmpGeometry g = *PlanBmp(kWidth, kHeight, 24);
  std::string file = NewBmpFile(g);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto grey = static_cast<char>(std::clamp(Grey(p, x, y), 0, 255));
      const size_t at = kBmpHeaderBytes + static_cast<size_t>(kHeight - 1 - y) * g.stride + static_cast<size_t>(x) * 3;
      file[at] = file[at + 1] = file[at + 2] = grey;
    }
  }
  return file;
}

Fingerprint Capture(const Panel& p) { return *FingerprintOf(Picture(p)); }

std::vector<int> Question(int seed, size_t characters = 18) {
  std::vector<int> codes;
  for (size_t i = 0; i < characters; ++i) codes.push_back(static_cast<int>((seed * 131 + i * 97) % 509) | 0x41);
  return codes;
}

using Step = SettleWatch::Step;

// What 自动识别 does with each capture of a sequence, taken a few times a second.
TEST(SettleWatchTest, Table) {
  const std::vector<int> q1 = Question(1), q2 = Question(2);
  std::vector<int> oneWord = q1;  // the same question with one character another
  oneWord[9] ^= 0x1F0;
  struct Case {
    const char* name;
    std::vector<Panel> frames;
    std::vector<Step> steps;
  };
  const auto repeat = [](Panel p, int n, bool moving = false) {
    std::vector<Panel> frames;
    for (int i = 0; i < n; ++i, p.frame += moving) frames.push_back(p);
    return frames;
  };
  const auto join = [](std::vector<std::vector<Panel>> parts) {
    std::vector<Panel> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  std::vector<Panel> fade, faintFade, typeOut;
  for (double s : {0.0, 0.33, 0.67, 1.0, 1.0, 1.0}) fade.push_back({.question = q1, .strength = s});
  // Text 50 greys from its panel: a third of the fade moves no cell past kCellChange.
  for (double s : {0.0, 0.33, 0.67, 1.0, 1.0, 1.0}) faintFade.push_back({.question = q1, .strength = s, .ink = 110});
  for (size_t n = 0; n <= 18; n += 4) typeOut.push_back({.question = q1, .shown = n});
  typeOut.push_back({.question = q1});
  typeOut.push_back({.question = q1});
  const Case cases[] = {
      {"a question that stays", repeat({.question = q1}, 5), {Step::kWait, Step::kRead, Step::kWait, Step::kWait, Step::kWait}},
      // Read at the third capture: the median of three leaves the particles out.
      {"on a shimmering panel with particles", repeat({.question = q1, .shimmer = true}, 8, true),
       {Step::kWait, Step::kWait, Step::kRead, Step::kWait, Step::kWait, Step::kWait, Step::kWait, Step::kWait}},
      {"fading in: read once, whole", fade,
       {Step::kWait, Step::kWait, Step::kWait, Step::kWait, Step::kRead, Step::kWait}},
      {"a faint question fading in: read once, whole", faintFade,
       {Step::kWait, Step::kWait, Step::kWait, Step::kWait, Step::kRead, Step::kWait}},
      {"typed out: read once, whole", typeOut,
       {Step::kWait, Step::kWait, Step::kWait, Step::kWait, Step::kWait, Step::kWait, Step::kRead}},
      {"a new question on the same panel", join({repeat({.question = q1}, 3), repeat({.question = q2}, 3)}),
       {Step::kWait, Step::kRead, Step::kWait, Step::kWait, Step::kRead, Step::kWait}},
      {"one character another", join({repeat({.question = q1}, 3), repeat({.question = oneWord}, 3)}),
       {Step::kWait, Step::kRead, Step::kWait, Step::kWait, Step::kRead, Step::kWait}},
      {"a blank panel between two", join({repeat({.question = q1}, 2), repeat({}, 3), repeat({.question = q1}, 2)}),
       {Step::kWait, Step::kRead, Step::kWait, Step::kBlank, Step::kWait, Step::kWait, Step::kRead}},
      // Its particles keep it from looking blank: read once, whatever they do.
      {"a blank shimmering panel", repeat({.question = {}, .shimmer = true}, 5, true),
       {Step::kWait, Step::kWait, Step::kRead, Step::kWait, Step::kWait}},
  };
  for (const Case& c : cases) {
    SettleWatch watch;
    std::vector<Step> steps;
    for (const Panel& frame : c.frames) steps.push_back(watch.Next(Capture(frame)));
    EXPECT_EQ(steps, c.steps) << c.name;
  }
}

// What is read on a moving panel: the median of the last three captures.
TEST(SettleWatchTest, TheMedianOfThreeCapturesLeavesOutWhatMoves) {
  const auto frame = [](int n) { return Picture({.question = Question(5), .frame = n, .shimmer = true}); };
  SettleWatch moving, still;
  EXPECT_EQ(moving.Next(*FingerprintOf(frame(1))), Step::kWait);
  EXPECT_FALSE(moving.AwaitsThird());
  EXPECT_EQ(moving.Next(*FingerprintOf(frame(2))), Step::kWait);
  EXPECT_TRUE(moving.AwaitsThird());
  EXPECT_EQ(moving.Next(*FingerprintOf(frame(3))), Step::kRead);
  EXPECT_TRUE(moving.ReadOverThree());
  EXPECT_FALSE(moving.AwaitsThird());
  const std::string text = Picture({.question = Question(5)});
  EXPECT_EQ(still.Next(*FingerprintOf(text)), Step::kWait);
  EXPECT_EQ(still.Next(*FingerprintOf(text)), Step::kRead);
  EXPECT_FALSE(still.ReadOverThree());

  // Pixels off the text that a particle lights (the shimmering panel lies
  // between 45 and 75 greys; a particle adds 100).
  const auto particles = [&](const std::string& picture) {
    int lit = 0;
    for (size_t i = kBmpHeaderBytes; i < picture.size(); ++i) {
      lit += static_cast<unsigned char>(text[i]) == 60 && static_cast<unsigned char>(picture[i]) >= 140;
    }
    return lit;
  };
  ASSERT_GT(particles(frame(3)), 0);
  const std::optional<std::string> median = MedianPicture(frame(1), frame(2), frame(3));
  ASSERT_TRUE(median);
  EXPECT_EQ(particles(*median), 0);
  EXPECT_EQ(MedianPicture(text, frame(2), text), text);
  // Pictures of another size or depth, or no picture, have no median.
  EXPECT_FALSE(MedianPicture(text, text, NewBmpFile(*PlanBmp(kWidth + 1, kHeight, 24))));
  EXPECT_FALSE(MedianPicture(NewBmpFile(*PlanBmp(kWidth, kHeight, 32)), text, text));
  EXPECT_FALSE(MedianPicture("", "", ""));
}

TEST(SettleWatchTest, AReadNotMadeIsMadeAtTheNextCapture) {
  SettleWatch watch;
  const Fingerprint q = Capture({.question = Question(3)});
  EXPECT_EQ(watch.Next(q), Step::kWait);
  EXPECT_EQ(watch.Next(q), Step::kRead);
  watch.Unread();
  EXPECT_EQ(watch.Next(q), Step::kRead);
  EXPECT_EQ(watch.Unchanged(), 0);
  EXPECT_EQ(watch.Next(q), Step::kWait);
  EXPECT_EQ(watch.Next(q), Step::kWait);
  EXPECT_EQ(watch.Unchanged(), 2);  // the picture read stays
  EXPECT_EQ(watch.Next(Capture({.question = Question(4)})), Step::kWait);
  EXPECT_EQ(watch.Unchanged(), 0);  // something moves
  watch.Reset();
  EXPECT_EQ(watch.Next(q), Step::kWait);
  EXPECT_EQ(watch.Next(q), Step::kRead);
}

TEST(SettleWatchTest, FingerprintsOfEachDepth) {
  // A grey of 200 in 16, 24 and 32 bits, and bytes that are no BMP.
  for (int bits : {16, 24, 32}) {
    const BmpGeometry g = *PlanBmp(40, 20, bits);
    std::string file = NewBmpFile(g);
    for (std::int32_t y = 0; y < g.height; ++y) {
      for (std::int32_t x = 0; x < g.width; ++x) {
        const size_t at = kBmpHeaderBytes + static_cast<size_t>(y) * g.stride + static_cast<size_t>(x) * (bits / 8);
        if (bits == 16) {
          const unsigned v = (25u << 10) | (25u << 5) | 25u;  // 200 in five bits: 25
          file[at] = static_cast<char>(v & 0xFF);
          file[at + 1] = static_cast<char>(v >> 8);
        } else {
          file[at] = file[at + 1] = file[at + 2] = static_cast<char>(200);
        }
      }
    }
    const std::optional<Fingerprint> f = FingerprintOf(file);
    ASSERT_TRUE(f) << bits;
    EXPECT_EQ(f->columns, 40 / kFingerprintCell) << bits;
    EXPECT_EQ(f->rows, (20 + kFingerprintCell - 1) / kFingerprintCell) << bits;
    EXPECT_EQ(f->cells, std::vector<std::uint8_t>(f->cells.size(), 200)) << bits;
    EXPECT_TRUE(LooksBlank(*f));
  }
  EXPECT_FALSE(FingerprintOf("BM not a picture"));
  // Captures of another size are never alike.
  const Fingerprint small = Capture({.question = Question(1)});
  Fingerprint other = small;
  other.width += 1;
  EXPECT_FALSE(Alike(small, other));
}

}  // namespace
}  // namespace yz
