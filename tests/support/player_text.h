// Checks on the texts a player reads: tool tips and messages are Chinese.
#pragma once

#include <string_view>

namespace yz::test {

// Whether a GBK text holds a Latin letter outside its double-byte
// characters (whose trail bytes may be letters' codes): an English word
// where a player reads Chinese.
inline bool HoldsLatinLetter(std::string_view gbk) {
  for (size_t k = 0; k < gbk.size(); ++k) {
    const auto c = static_cast<unsigned char>(gbk[k]);
    if (c >= 0x80) {
      ++k;  // the trail byte
    } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
      return true;
    }
  }
  return false;
}

}  // namespace yz::test
