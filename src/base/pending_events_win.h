// The calling thread's waiting window messages, handled while it waits: the
// UI thread's loop, and a request made on it, keep the windows answering.
// Tab moves between the controls of a window unless the window marks itself
// as handling its own keys (MarkOwnKeys).
#pragma once

#include <windows.h>

namespace yz {

// Marks the window as handling its own keys, Tab included; Unmark before it goes.
void MarkOwnKeys(HWND window);
void UnmarkOwnKeys(HWND window);
bool WantsOwnKeys(HWND window);

// Hands one message to its window: through the dialog keys of its top-level
// window first, unless that window handles its own keys.
void DispatchEvent(MSG& msg);
// Handles every message that is waiting, then returns; a quit is left for the loop.
void ProcessPendingEvents();
// Returns after ms milliseconds, handling messages meanwhile.
void PauseProcessingEvents(int ms);

}  // namespace yz
