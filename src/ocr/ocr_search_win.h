// The OCR search: captures the configured rectangle, has the service read
// it and hands the first two lines to the window that started it, whose
// search box then searches the bank. Home runs it on the UI thread, the
// button on a worker.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "ocr/ocr_search.h"

namespace yz {

// What a run needs from the window that starts it. The references outlive
// every run (they are the process-wide state's); the functions are called on
// the UI thread.
struct OcrHost {
  const std::string& runDirectory;  // where "jtpz.txt" and "sss.bmp" live
  const std::string& apiBase;       // the service, unless "jtpz.txt" names another
  std::atomic<std::uint64_t>& runs;  // runs begun; only the newest shows its outcome
  // The settings lack a key: open the configuration and say so.
  std::function<void()> askForSettings;
  // The run has begun: it goes to the service, and its outcome follows.
  std::function<void(std::uint64_t run)> showRunning;
  // The run's outcome, which the host shows unless a newer run has begun.
  std::function<void(std::uint64_t run, const OcrOutcome& outcome)> showOutcome;
};

// One run. The host hears of it only through the UI thread.
void RunOcrSearch(const OcrHost& host);

}  // namespace yz
