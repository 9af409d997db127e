// Reading any bytes as a skin theme: no crash, and a theme that reads is one
// whose text, with a comment added, reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "skin/skin_theme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto theme = yz::skin::ParseTheme(text);
  if (!theme) return 0;
  std::string commented(text);
  commented += "\n# a comment\n";
  const auto again = yz::skin::ParseTheme(commented);
  if (!again || !(*again == *theme)) std::abort();
  return 0;
}
