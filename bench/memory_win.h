// What a benchmark of the Windows build reads of its own memory.
#pragma once

#include <windows.h>

namespace yz::bench {

// Private committed memory, counted region by region: Wine reports no
// PrivateUsage, and this reads the same on Windows.
inline double CommittedPrivateMb() {
  double bytes = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
       at = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += static_cast<double>(region.RegionSize);
    if (region.RegionSize == 0) break;
  }
  return bytes / 1048576.0;
}

}  // namespace yz::bench
