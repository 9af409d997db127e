// What the three HTTP routines share: the request methods, numbered as
// their callers have always given them, and how a time-out in seconds
// becomes the milliseconds the system takes.
#pragma once

#include <algorithm>
#include <cstdint>

namespace yz {

enum class HttpMethod { kGet = 0, kPost = 1, kHead = 2, kPut = 3 };

// Whole seconds as milliseconds, within the system's int range.
constexpr std::uint32_t TimeoutMilliseconds(std::int64_t seconds) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds * 1000, 0, INT32_MAX));
}

}  // namespace yz
