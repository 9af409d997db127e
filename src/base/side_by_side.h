// Work split into parts that run side by side, one thread a part.
#pragma once

#include <cstddef>
#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace yz {

// Calls work(p) for each part p below parts, all but the first on threads of
// their own and the first on this one, and returns when all have returned;
// what one threw is thrown here then. A part whose thread cannot start is
// worked on here.
template <typename Work>
void SideBySide(size_t parts, const Work& work) {
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](size_t p) {
    try {
      work(p);
    } catch (...) {
      failures[p] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts);
  for (size_t p = 1; p < parts; ++p) {
    try {
      threads.emplace_back(run, p);
    } catch (const std::system_error&) {
      run(p);
    }
  }
  if (parts > 0) run(0);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
}

// How many parts to split work of this size into: one a core, at most
// limit, each of least size or more, and one at the least.
inline size_t SideBySideParts(size_t size, size_t least, size_t limit) {
  const size_t cores = std::max<size_t>(std::thread::hardware_concurrency(), 1);
  return std::max<size_t>(std::min({cores, limit, size / std::max<size_t>(least, 1)}), 1);
}

}  // namespace yz
