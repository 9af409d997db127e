// What every fuzz target asserts with: a broken promise aborts, which
// libFuzzer reports as a finding, in any build type.
#pragma once

#include <cstdlib>

namespace yz::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace yz::fuzz
