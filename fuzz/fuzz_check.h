// What every fuzz target shares: the check it asserts with (a broken promise
// aborts, which libFuzzer reports as a finding, in any build type) and the
// split of its input into two texts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace yz::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// An input as two texts: the head, as long as the first byte says modulo
// modulus (within what follows it), and the rest after it.
struct SplitInput {
  SplitInput(const std::uint8_t* data, std::size_t size, std::size_t modulus = 256) {
    if (size == 0) return;
    const std::string_view after(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t length = std::min<std::size_t>(data[0] % modulus, after.size());
    head = after.substr(0, length);
    rest = after.substr(length);
  }
  std::string_view head, rest;
};

}  // namespace yz::fuzz
