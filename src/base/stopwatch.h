// Milliseconds of wall time since a point: how long an OCR run's requests
// took, and what the benchmarks time through whole windows and requests.
#pragma once

#include <chrono>

namespace yz {

class Stopwatch {
 public:
  double Ms() const { return std::chrono::duration<double, std::milli>(Clock::now() - start_).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
};

}  // namespace yz
