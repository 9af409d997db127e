#include "bank/byte_search.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

namespace yz {
namespace {

// BytePattern agrees with std::string_view::find on haystacks drawn from a
// small alphabet (so that near-misses are common), for every start offset.
TEST(BytePatternTest, AgreesWithPlainFind) {
  std::mt19937 random(2026);
  const std::string alphabet = "ab\xB0\xA1#";
  auto draw = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += alphabet[random() % alphabet.size()];
    return s;
  };
  for (size_t m : {0, 1, 2, 3, 4, 7, 255, 256, 257, 300}) {
    for (int round = 0; round < 40; ++round) {
      const std::string haystack = draw(m > 8 ? 2000 : 300);
      // Half of the patterns are taken from the haystack, so they occur.
      std::string pattern = draw(m);
      if (round % 2 && m <= haystack.size()) pattern = haystack.substr(random() % (haystack.size() - m + 1), m);
      const BytePattern compiled(pattern);
      for (size_t from = 0; from <= haystack.size(); from += 37) {
        ASSERT_EQ(compiled.FindIn(haystack, from), std::string_view(haystack).find(pattern, from))
            << "m=" << m << " from=" << from;
      }
    }
  }
  EXPECT_EQ(BytePattern("ab").FindIn("ab", 3), std::string_view::npos);
}

// Ignoring ASCII case, a pattern matches where a naive compare that folds
// its single-byte letters does, on haystacks of letters in both cases and
// double-byte characters whose trail bytes are letters' codes (81 41, 81 61),
// which never fold.
TEST(BytePatternTest, IgnoringAsciiCaseFoldsOnlyTheLettersOfThePattern) {
  std::mt19937 random(33);
  const std::string alphabet[] = {"a", "A", "b", "B", "#", "\x81\x41", "\x81\x61"};
  auto draw = [&](size_t characters) {
    std::string s;
    for (size_t i = 0; i < characters; ++i) s += alphabet[random() % std::size(alphabet)];
    return s;
  };
  const auto naive = [](std::string_view haystack, std::string_view pattern, size_t from) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = from; i + pattern.size() <= haystack.size(); ++i) {
      bool same = true;
      for (size_t k = 0; k < pattern.size() && same; ++k) {
        const bool trail = k > 0 && static_cast<unsigned char>(pattern[k - 1]) >= 0x80;
        same = trail ? haystack[i + k] == pattern[k] : lower(haystack[i + k]) == lower(pattern[k]);
      }
      if (same) return i;
    }
    return std::string_view::npos;
  };
  for (size_t m : {1, 2, 3, 5, 20}) {
    for (int round = 0; round < 40; ++round) {
      const std::string haystack = draw(300);
      std::string pattern = draw(m);
      // Half are taken from the haystack with their letters' case swapped.
      if (round % 2) {
        pattern = haystack.substr(random() % (haystack.size() - 2 * m), 2 * m);
        for (char& c : pattern) if (std::isalpha(static_cast<unsigned char>(c))) c = static_cast<char>(c ^ 0x20);
      }
      const BytePattern compiled(pattern, /*ignoreAsciiCase=*/true);
      for (size_t from = 0; from <= haystack.size(); from += 29) {
        ASSERT_EQ(compiled.FindIn(haystack, from), naive(haystack, pattern, from))
            << "pattern=" << pattern << " from=" << from;
      }
    }
  }
  EXPECT_EQ(BytePattern("Dna", true).FindIn("xdNA"), 1u);
  EXPECT_EQ(BytePattern("\x81\x61", true).FindIn("\x81\x41"), std::string_view::npos);
  EXPECT_EQ(BytePattern("dna").FindIn("DNA"), std::string_view::npos);  // case counts by default
}

}  // namespace
}  // namespace yz
