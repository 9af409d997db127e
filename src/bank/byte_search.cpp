/*
 * Implements BytePattern. The constructor keeps a second copy of the pattern with its ASCII
 * letters in the other case, and FindIn picks the exact or the caseless form of Find. Find first
 * screens each start by the pattern's first and last bytes, sixteen starts at a time with SSE2,
 * then compares the bytes between them.
 */
#include "bank/byte_search.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text.h"

namespace yz {

BytePattern::BytePattern(std::string_view pattern, bool ignoreAsciiCase) : pattern_(pattern), otherCase_(pattern) {
  if (!ignoreAsciiCase) return;
  // Steps two bytes after a lead byte, so a trail byte that equals an ASCII letter is never
  // folded.
  for (size_t k = 0; k < otherCase_.size(); k += IsLeadByte(otherCase_[k]) ? 2 : 1) {
    char& c = otherCase_[k];
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    } else {
      // Non-letters leave caseless_ false, so a pattern without letters takes the exact path.
      continue;
    }
    caseless_ = true;
  }
}

size_t BytePattern::FindIn(std::string_view haystack, size_t from) const {
  return caseless_ ? Find<true>(haystack, from) : Find<false>(haystack, from);
}

template <bool kCaseless>
size_t BytePattern::Find(std::string_view haystack, size_t from) const {
  const size_t m = pattern_.size();
  const size_t n = haystack.size();
  // A from past the end, or too little room after it, gives npos; an empty pattern matches at from
  // itself, even when from equals n.
  if (from > n || n - from < m) return std::string_view::npos;
  if (m == 0) return from;
  const char* base = haystack.data();
  if (!kCaseless && m == 1) {
    const void* hit = std::memchr(base + from, pattern_[0], n - from);
    return hit ? static_cast<const char*>(hit) - base : std::string_view::npos;
  }
  // Whether the bytes between the first and the last match at a place.
  const auto middleMatches = [&](const char* at) {
    if constexpr (!kCaseless) {
      // For m of 1 or 2 there is no middle, and zero bytes are compared.
      return std::memcmp(at + 1, pattern_.data() + 1, m > 2 ? m - 2 : 0) == 0;
    } else {
      for (size_t k = 1; k + 1 < m; ++k) {
        if (at[k] != pattern_[k] && at[k] != otherCase_[k]) return false;
      }
      return true;
    }
  };
  size_t i = from;
  const size_t lastStart = n - m;  // the last place a match can start
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(pattern_[0]);
  const __m128i last = _mm_set1_epi8(pattern_[m - 1]);
  const __m128i firstOther = _mm_set1_epi8(otherCase_[0]);
  const __m128i lastOther = _mm_set1_epi8(otherCase_[m - 1]);
  // The condition keeps both loads inside the haystack, since the end load reaches byte i + 15 + m
  // - 1 <= n - 1. With n = 40 and m = 5, lastStart is 35: blocks at 0 and 16 run, and starts 32 to
  // 35 are left to the scalar loop.
  for (; i + 15 <= lastStart; i += 16) {
    const __m128i startBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i));
    const __m128i endBytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + i + m - 1));
    __m128i starts = _mm_cmpeq_epi8(first, startBytes), ends = _mm_cmpeq_epi8(last, endBytes);
    if constexpr (kCaseless) {
      starts = _mm_or_si128(starts, _mm_cmpeq_epi8(firstOther, startBytes));
      ends = _mm_or_si128(ends, _mm_cmpeq_epi8(lastOther, endBytes));
    }
    // Bit b set means start i + b agrees at both ends. Bits are taken lowest first, so the
    // earliest full match is returned.
    unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(starts, ends)));
    while (mask) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(mask));
      if (middleMatches(base + i + bit)) return i + bit;
      mask &= mask - 1;
    }
  }
#endif
  const auto matches = [&](size_t k, char c) { return c == pattern_[k] || (kCaseless && c == otherCase_[k]); };
  // Tries the starts the blocks did not cover, or every start without SSE2.
  for (; i <= lastStart; ++i) {
    if (matches(0, base[i]) && matches(m - 1, base[i + m - 1]) && middleMatches(base + i)) return i;
  }
  return std::string_view::npos;
}

}  // namespace yz
