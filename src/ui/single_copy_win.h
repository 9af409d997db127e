// One running copy of the tool per folder: a second start finds the first
// by a named mutex, brings its window to the front and ends. Copies in other
// folders (another bank, other settings) run side by side.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/unique_win.h"

namespace yz {

class SingleCopy {
 public:
  // Claims the folder for this process (GBK path), or learns that another
  // copy holds it.
  explicit SingleCopy(std::string_view folder);
  SingleCopy(const SingleCopy&) = delete;
  SingleCopy& operator=(const SingleCopy&) = delete;

  // Whether this process is the folder's first copy. Also true when the
  // system gives no mutex: better two copies than none.
  bool First() const { return first_; }
  // The first copy: its main window, for later starts to bring to the front.
  void SetWindow(HWND window);
  // A later copy: shows the first copy's window in front, restored when it
  // was minimised, waiting up to ms for it to have one. False when none came.
  bool BringFirstToFront(int ms = 3000) const;

 private:
  std::wstring name_;  // of the mutex; the window's handle is published under name_ + "-window"
  UniqueHandle mutex_;
  UniqueHandle published_;  // the first copy's mapping that holds its window's handle
  bool first_ = true;
};

}  // namespace yz
