// Milliseconds of wall time since a point, for the benchmarks that time
// whole windows and requests rather than loops Google Benchmark can drive.
#pragma once

#include <chrono>

namespace yz::bench {

class Stopwatch {
 public:
  double Ms() const { return std::chrono::duration<double, std::milli>(Clock::now() - start_).count(); }

 private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point start_ = Clock::now();
};

}  // namespace yz::bench
