// 砚舟知问: start-up.
#include <windows.h>

#include "app/main_window_win.h"
#include "bank/bank_load.h"
#include "base/files.h"
#include "settings/capture_settings.h"
#include "settings/window_memory.h"
#include "skin/skin_host_win.h"
#include "ui/single_copy_win.h"
#include "ui/ui_thread_win.h"
#include "update/bank_public_key.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // The state lives for the whole process; closing the window ends it
  // without unwinding, so it is never destroyed under a running worker.
  static yz::AppState state;
  state.runDirectory = yz::RunDirectory();
  // A second start in this folder shows the running window and ends: only
  // one copy can hold Home.
  static yz::SingleCopy copy(state.runDirectory);
  if (!copy.First()) {
    copy.BringFirstToFront();
    return 0;
  }
  state.windowMemoryPath = yz::PathIn(state.runDirectory, yz::kWindowMemoryFile);
  state.bankPath = yz::PathIn(state.runDirectory, yz::kBankFileName);
  yz::SkinLibrary().LoadFromBytes(yz::SkinLibraryImage());
  // "jtpz.txt" may name another announcement page (a maintainer's test page).
  const yz::CaptureSettings settings = yz::ReadCaptureSettings(yz::PathIn(state.runDirectory, yz::kCaptureSettingsFile));
  state.announcementUrl = yz::AnnouncementAddress(settings).value_or(std::string(yz::kAnnouncementUrl));
  state.bankPublicKeyPem = yz::kBankPublicKeyPem;
  yz::ui::Initialize();
  static yz::MainWindow window(state);
  window.Load();
  copy.SetWindow(window.window().hwnd());
  window.PrefetchOcrToken();
  return yz::ui::RunEventLoop();
}
