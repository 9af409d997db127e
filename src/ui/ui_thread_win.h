// The UI thread's facilities: the event loop, ending the process, and the one
// way for a worker thread to reach the UI thread. Handling the events that
// wait, and pausing while handling them, are base/pending_events_win.h's.
#pragma once

#include <functional>

#include "base/pending_events_win.h"

namespace yz::ui {

// Sets up the UI thread (common controls, window classes, the task window).
// Call once, on the thread that will run the event loop.
void Initialize();

// Whether the calling thread is the UI thread.
bool OnUiThread();

// Runs the task on the UI thread, after the events already queued. False
// (and the task dropped) when the UI thread is gone.
bool PostToUi(std::function<void()> task);

// Runs the event loop until the process ends or the loop is quit.
int RunEventLoop();
// Ends the process at once, whatever worker threads are running.
[[noreturn]] void EndProcess(int code = 0);

}  // namespace yz::ui
