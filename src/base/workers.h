// Worker threads: short-lived, detached, never joined.
#pragma once

#include <functional>

namespace yz {

// Runs the task on a new detached thread; false when no thread could be
// started. An exception thrown by the task ends there, not the process.
bool StartWorker(std::function<void()> task);

}  // namespace yz
