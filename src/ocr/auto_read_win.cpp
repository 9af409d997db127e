#include "ocr/auto_read_win.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/files.h"
#include "base/stopwatch.h"
#include "base/unique_win.h"
#include "base/workers.h"
#include "capture/screenshot_file.h"
#include "capture/settle_watch.h"
#include "ocr/ocr_outcome_text.h"
#include "settings/capture_settings.h"
#include "ui/ui_thread_win.h"
#include "ui/window_win.h"

namespace yz {
namespace {

// How often the settings are read again: 保存配置 and the check box reach
// the worker within this time.
constexpr ULONGLONG kSettingsAgeMs = 1000;

struct Rectangle {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rectangle&) const = default;
};

Rectangle RectangleOf(const CaptureSettings& settings) {
  return {EdgeNumber(settings.left), EdgeNumber(settings.top), EdgeNumber(settings.width), EdgeNumber(settings.height)};
}

struct WindowSearch {
  RECT rectangle;
  bool found = false;
};

// EnumThreadWindows' callback (a named one: the 32-bit build calls it stdcall).
BOOL CALLBACK FindOwnWindowOver(HWND window, LPARAM lParam) {
  auto& search = *reinterpret_cast<WindowSearch*>(lParam);
  RECT at{}, overlap{};
  DWORD affinity = WDA_NONE;
  if (!IsWindowVisible(window) || IsIconic(window) || !ui::IsToolkitWindow(window)) return TRUE;
  if (!GetWindowRect(window, &at) || !IntersectRect(&overlap, &at, &search.rectangle)) return TRUE;
  if (GetWindowDisplayAffinity(window, &affinity) && affinity == WDA_EXCLUDEFROMCAPTURE) return TRUE;
  search.found = true;
  return FALSE;
}

// Whether a window of the tool's own (the UI thread's windows of the window
// toolkit, and what they own) that the captures would show lies over the
// rectangle.
bool OwnWindowOver(DWORD uiThread, const Rectangle& r) {
  WindowSearch search{.rectangle = {r.left, r.top, r.left + r.width, r.top + r.height}};
  EnumThreadWindows(uiThread, FindOwnWindowOver, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

std::string_view AutoReadPauseText(AutoReadPause pause) {
  switch (pause) {
    case AutoReadPause::kNone: break;
    case AutoReadPause::kNoRectangle: return "暂停：请先配置截图范围";
    case AutoReadPause::kNoCloudKeys: return "暂停：云端识别缺密钥";
    case AutoReadPause::kOwnWindowInTheWay: return "暂停：窗口挡住了截图区域";
    case AutoReadPause::kQuotaSpent: return "暂停：云端次数已用完";
  }
  return {};
}

// What one turn of watching holds. The worker keeps it while it runs; a stop
// signals it and lets it go.
struct AutoReader::Watching {
  UniqueHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  std::atomic<bool> stopped = false;
};

AutoReader::AutoReader(const OcrHost& host, std::atomic<bool>& busy, std::function<void(AutoReadPause)> onPause)
    : host_(host), busy_(busy), onPause_(std::move(onPause)), uiThread_(GetCurrentThreadId()) {}

AutoReader::~AutoReader() { Stop(); }

void AutoReader::Start() {
  if (watching_) return;
  auto watching = std::make_shared<Watching>();
  if (!watching->stop) return;
  watching_ = watching;
  const bool started = StartWorker([this, watching] {
    UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE, nullptr));
    // The next capture dueMs from now, and one every periodMs after it.
    const auto arm = [&timer](int dueMs, int periodMs) {
      LARGE_INTEGER due{};
      due.QuadPart = -10000LL * dueMs;
      return SetWaitableTimer(timer.get(), &due, periodMs, nullptr, nullptr, FALSE) != FALSE;
    };
    if (!timer || !arm(kAutoReadIntervalMs, kAutoReadIntervalMs)) return;
    const std::string settingsPath = PathIn(host_.runDirectory, kCaptureSettingsFile);
    SettleWatch watch;
    std::array<std::string, 3> recent;  // the last captures, the newest last
    CaptureSettings settings;
    ULONGLONG settingsRead = 0, lastCloud = 0;
    bool cloudAsked = false, quotaSpent = false;
    AutoReadPause said = AutoReadPause::kNone;
    const auto say = [&](AutoReadPause pause) {
      if (pause == said) return;
      said = pause;
      ui::PostToUi([this, watching, pause] {
        if (!watching->stopped && onPause_) onPause_(pause);
      });
    };
    // The pace: every kAutoReadIntervalMs, or kAutoReadStillIntervalMs while
    // the picture read stays.
    int interval = kAutoReadIntervalMs;
    const auto pace = [&](int ms) {
      if (ms == interval) return;
      interval = ms;
      arm(ms, ms);
    };
    HANDLE waits[] = {watching->stop.get(), timer.get()};
    while (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
      const ULONGLONG now = GetTickCount64();
      if (settingsRead == 0 || now - settingsRead >= kSettingsAgeMs) {
        const CaptureSettings read = CaptureSettingsInEffect(settingsPath);
        // Another rectangle shows other things: nothing seen in the old counts.
        if (RectangleOf(read) != RectangleOf(settings)) watch.Reset();
        settings = read;
        settingsRead = now;
      }
      const Rectangle rectangle = RectangleOf(settings);
      const Recognition recognition = RecognitionOf(settings);
      AutoReadPause pause = AutoReadPause::kNone;
      if (!HasCaptureRectangle(settings) ||
          RectangleProblem(rectangle.width, rectangle.height, recognition == Recognition::kCloud) != OcrFailure::kNone) {
        pause = AutoReadPause::kNoRectangle;
      } else if (recognition == Recognition::kCloud && !HasCloudKeys(settings)) {
        pause = AutoReadPause::kNoCloudKeys;
      } else if (quotaSpent) {
        pause = AutoReadPause::kQuotaSpent;
      } else if (OwnWindowOver(uiThread_, rectangle)) {
        pause = AutoReadPause::kOwnWindowInTheWay;
      }
      say(pause);
      if (pause != AutoReadPause::kNone) continue;

      const Stopwatch clock;
      OcrOutcome captured;
      std::rotate(recent.begin(), recent.begin() + 1, recent.end());
      recent.back() = CapturePicture(settings, captured);
      const std::optional<Fingerprint> print = FingerprintOf(recent.back());
      const SettleWatch::Step step = print ? watch.Next(*print) : SettleWatch::Step::kWait;
      pace(watch.Unchanged() >= kAutoReadStillCaptures ? kAutoReadStillIntervalMs : kAutoReadIntervalMs);
      if (watch.AwaitsThird()) arm(kAutoReadThirdMs, interval);
      if (step != SettleWatch::Step::kRead) continue;
      // Particles, a light band: what moves over the question is left out.
      std::string picture = watch.ReadOverThree()
                                ? MedianPicture(recent[0], recent[1], recent[2]).value_or(recent.back())
                                : recent.back();
      const bool cloudAllowed = !cloudAsked || now - lastCloud >= kCloudPauseMs;
      // 云端 waits its turn; the picture is read at the next capture after it.
      if ((recognition == Recognition::kCloud && !cloudAllowed) || busy_.exchange(true)) {
        watch.Unread();
        continue;
      }
      OcrOutcome outcome = ReadCapture(host_, settings, picture, cloudAllowed);
      busy_ = false;
      if (outcome.reader != OcrReader::kLocal) {
        cloudAsked = true;
        lastCloud = GetTickCount64();
      }
      if (watching->stopped) break;
      if (ReadNothing(outcome)) continue;
      quotaSpent = QuotaSpent(outcome);
      outcome.totalMs = clock.Ms();
      ShowReading(host_, std::move(outcome));
      WriteScreenshotFile(PathIn(host_.runDirectory, kScreenshotFile), picture);
    }
  });
  if (!started) watching_.reset();
}

void AutoReader::Stop() {
  if (!watching_) return;
  watching_->stopped = true;
  SetEvent(watching_->stop.get());
  watching_.reset();
}

}  // namespace yz
