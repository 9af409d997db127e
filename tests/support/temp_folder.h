// A new empty folder for a test in the temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/codepage.h"

namespace yz::test {

// A new empty folder in the temporary folder, as a GBK path; the name tells
// the test that made it.
inline std::string NewTempFolder(std::wstring_view name) {
  static int made = 0;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / (std::wstring(name) + L"-" + std::to_wstring(++made));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return FromUtf16(folder.u16string(), CodePage::kGbk);
}

}  // namespace yz::test
