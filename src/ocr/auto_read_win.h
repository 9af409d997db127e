// 自动识别: the rectangle read by itself. While it is on, a worker captures
// the rectangle on a waitable timer, kAutoReadIntervalMs apart (less often
// while a question stays), and reads a
// capture once a new question has settled in it (capture/settle_watch.h;
// where something moves over it, the median of the last three captures),
// with the engine the settings choose; the host shows the reading as it shows
// a Home run's. A reading with no text (a blank panel) shows nothing: the
// last answer stays. The service is asked at most once every kCloudPauseMs;
// a reply that its quota is spent pauses 自动识别 until it is turned on
// again. A window of the tool's own over the rectangle would feed its answers
// back to it: unless the system keeps that window out of captures
// (WDA_EXCLUDEFROMCAPTURE), 自动识别 pauses while it lies there.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "ocr/ocr_search_win.h"

namespace yz {

inline constexpr int kAutoReadIntervalMs = 150;
// While the picture last read has stayed this many captures (about a
// second), captures come kAutoReadStillIntervalMs apart: a question that
// stays costs half the captures, and the first capture of the next one
// shows the change.
inline constexpr int kAutoReadStillCaptures = 7;
inline constexpr int kAutoReadStillIntervalMs = 300;
// Where something moves over a question that has settled, the third capture
// (for the median of three) comes this soon.
inline constexpr int kAutoReadThirdMs = 75;
inline constexpr int kCloudPauseMs = 2000;

// Why 自动识别 reads nothing for now; kNone while it watches.
enum class AutoReadPause { kNone, kNoRectangle, kNoCloudKeys, kOwnWindowInTheWay, kQuotaSpent };

// What the main window says of a pause (GBK): "暂停：窗口挡住了截图区域"; empty for kNone.
std::string_view AutoReadPauseText(AutoReadPause pause);

class AutoReader {
 public:
  // The host as Home's runs use it, made on the UI thread, whose windows are
  // the tool's own. busy is set while a reading runs, Home's or this one's:
  // neither starts while the other reads. onPause hears on the UI thread
  // each time the pause changes.
  AutoReader(const OcrHost& host, std::atomic<bool>& busy, std::function<void(AutoReadPause)> onPause);
  ~AutoReader();
  AutoReader(const AutoReader&) = delete;
  AutoReader& operator=(const AutoReader&) = delete;

  // Starts watching, afresh; nothing when it watches already.
  void Start();
  // Stops at once: a reading under way ends unseen. The worker is not waited for.
  void Stop();
  bool On() const { return static_cast<bool>(watching_); }

 private:
  struct Watching;
  const OcrHost& host_;
  std::atomic<bool>& busy_;
  std::function<void(AutoReadPause)> onPause_;
  DWORD uiThread_;
  std::shared_ptr<Watching> watching_;
};

}  // namespace yz
