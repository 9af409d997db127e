// A function called when the scope that holds it is left, however it is
// left: a flag reset, an event signalled, even when an exception passes.
#pragma once

#include <utility>

namespace yz {

template <typename F>
class OnExit {
 public:
  explicit OnExit(F f) : f_(std::move(f)) {}
  ~OnExit() { f_(); }
  OnExit(const OnExit&) = delete;
  OnExit& operator=(const OnExit&) = delete;

 private:
  F f_;
};

}  // namespace yz
