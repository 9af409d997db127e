// "sss.bmp" in the run directory: the last captured picture. Three callers
// capture (the OCR search, the test capture, the region selector) and may do
// so at the same time on different threads; each uses the bytes it captured
// itself and writes the file through this one writer.
#pragma once

#include <string_view>

namespace yz {

inline constexpr std::string_view kScreenshotFile = "sss.bmp";

// Replaces the file with the bytes (empty bytes give an empty file). Writers
// take turns; the lock is held only for the write itself, so a caller on the
// UI thread never handles events while holding it. False on failure.
bool WriteScreenshotFile(std::string_view path, std::string_view bytes);

}  // namespace yz
