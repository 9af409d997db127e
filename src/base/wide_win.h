// GBK texts to and from the system's wide strings, for what is shown to or
// typed by the user: whatever has no counterpart becomes "?".
#pragma once

#include <string>
#include <string_view>

#include "base/codepage.h"

namespace yz {

inline std::wstring Wide(std::string_view gbk) {
  const std::u16string wide = ToUtf16Lossy(gbk, CodePage::kGbk);
  return std::wstring(wide.begin(), wide.end());
}

// A GBK path for the system's wide functions; empty when it is no GBK
// text: a path is never guessed at.
inline std::wstring WidePath(std::string_view gbkPath) {
  const std::u16string wide = ToUtf16(gbkPath, CodePage::kGbk);
  return std::wstring(wide.begin(), wide.end());
}

inline std::string GbkFromWide(std::wstring_view wide) {
  return FromUtf16Lossy(std::u16string(wide.begin(), wide.end()), CodePage::kGbk);
}

}  // namespace yz
