// The main window on its process-wide state, as start-up makes them, for the
// tests and benchmarks that drive the real window. Closing it does not end
// the process; the state and the window go together at the end of the scope,
// after the workers' last results have landed.
#pragma once

#include <cstddef>

#include "app/main_window_win.h"
#include "support/desktop_win.h"
#include "ui/ui_thread_win.h"

namespace yz::test {

class MainWindowFixture {
 public:
  MainWindowFixture() { window.onClosed = [] {}; }
  ~MainWindowFixture() {
    // Workers post their results to the window: let them land before it goes.
    PauseProcessingEvents(200);
    window.captureConfig().window().Destroy();
    // Its closing stops 自动识别; a reading still under way, its own or
    // Home's, ends before the state goes.
    window.window().Destroy();
    WaitFor([&] { return !state.reading.load(); }, 20000);
  }
  MainWindowFixture(const MainWindowFixture&) = delete;
  MainWindowFixture& operator=(const MainWindowFixture&) = delete;

  // Loads the window (set the state first) and handles events until the
  // bank holds that many entries; false when it did not in time.
  bool Load(size_t entries, int ms = 30000) {
    window.Load();
    return WaitFor([&] { return state.bank.Snapshot()->size() == entries; }, ms);
  }

  AppState state;
  MainWindow window{state};
};

}  // namespace yz::test
