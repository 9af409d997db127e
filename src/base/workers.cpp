#include "base/workers.h"

#include <system_error>
#include <thread>

namespace yz {

bool StartWorker(std::function<void()> task) {
  try {
    std::thread([task = std::move(task)] {
      try {
        task();
      } catch (...) {
        // A failing worker reports through its own result, never by unwinding.
      }
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

}  // namespace yz
