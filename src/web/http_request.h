// What the three HTTP routines share: the request methods, numbered as
// their callers have always given them, and how a time-out in seconds
// becomes the milliseconds the system takes.
#pragma once

#include <algorithm>
#include <cstdint>

namespace yz {

enum class HttpMethod { kGet = 0, kPost = 1, kHead = 2, kPut = 3 };

// The request line's verb; an unknown method goes out as GET.
constexpr const wchar_t* HttpVerb(HttpMethod method) {
  switch (method) {
    case HttpMethod::kPost: return L"POST";
    case HttpMethod::kHead: return L"HEAD";
    case HttpMethod::kPut: return L"PUT";
    case HttpMethod::kGet: break;
  }
  return L"GET";
}

// Whole seconds as milliseconds, within the system's int range.
constexpr std::uint32_t TimeoutMilliseconds(std::int64_t seconds) {
  return static_cast<std::uint32_t>(std::clamp<std::int64_t>(seconds * 1000, 0, INT32_MAX));
}

}  // namespace yz
