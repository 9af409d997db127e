// Finding a byte pattern in a large buffer. With SSE2 sixteen places are
// tried at once by comparing the pattern's first and last bytes, so only
// places where both agree are compared in full; that stays fast in Chinese
// text, where the lead bytes of characters repeat every few bytes.
#pragma once

#include <string>
#include <string_view>

namespace yz {

class BytePattern {
 public:
  // With ignoreAsciiCase, an ASCII letter of the pattern outside its
  // double-byte characters matches the letter in either case, as Find's
  // ignoreCase folds; other bytes, trail bytes too, match only themselves.
  explicit BytePattern(std::string_view pattern, bool ignoreAsciiCase = false);

  // Index of the first occurrence at or after from, or npos.
  size_t FindIn(std::string_view haystack, size_t from = 0) const;
  std::string_view pattern() const { return pattern_; }

 private:
  template <bool kCaseless>
  size_t Find(std::string_view haystack, size_t from) const;

  std::string pattern_;
  std::string otherCase_;  // the pattern with its folded letters in the other case
  bool caseless_ = false;  // whether the pattern holds a letter that folds
};

}  // namespace yz
