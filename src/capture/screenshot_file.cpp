/*
 * One static mutex makes callers take turns, so writes to the screenshot file through here never
 * overlap.
 */
#include "capture/screenshot_file.h"

#include <mutex>

#include "base/files.h"

namespace yz {

bool WriteScreenshotFile(std::string_view path, std::string_view bytes) {
  static std::mutex writing;
  const std::lock_guard lock(writing);
  return WriteWholeFile(path, bytes);
}

}  // namespace yz
