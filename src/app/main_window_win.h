// The main window: two search boxes, the result box, the OCR buttons and the
// version label, wired to the bank search and the OCR search. Its workers hold
// references to it and to the AppState, so both live as long as the process.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "ocr/auto_read_win.h"
#include "ocr/framed_question.h"
#include "ocr/ocr_search.h"
#include "ocr/ocr_search_win.h"
#include "settings/hot_key.h"
#include "settings/window_memory.h"
#include "setup/capture_config_window_win.h"
#include "ui/window_win.h"
#include "update/update_win.h"

namespace yz {

class MainWindow {
 public:
  static constexpr int kWidth = 243;
  static constexpr int kHeight = 418;          // hides the progress bar's row
  static constexpr int kHeightDownloading = 452;
  static constexpr int kProgressRow = kHeightDownloading - kHeight;  // added below while a download shows
  // The most GBK bytes the result box is given, however large the player
  // makes the window; what the box shows decides first.
  static constexpr size_t kResultBoxMost = 16 * 1024;
  static constexpr BYTE kAlpha = 170;
  static constexpr int kProgressMaximum = 1000;

  explicit MainWindow(AppState& state);

  void Load() { window_.Load(); }
  // Asks the OCR service for a token on a worker, ahead of the first run,
  // when the settings have keys for it; 保存配置 does the same.
  void PrefetchOcrToken();
  ui::Window& window() { return window_; }
  // A control by its layout name, for tests.
  ui::Control& operator[](std::string_view name) { return window_[name]; }
  CaptureConfigWindow& captureConfig() { return captureConfig_; }
  AppState& state() { return state_; }

  // Opens 截图配置 and says what is missing (MissingForOcrRun), for an OCR
  // run without a rectangle, or with 云端 chosen and a key missing.
  // One at a time: Home pressed again while the message shows asks nothing.
  // UI thread.
  void AskForCaptureSettings(std::string_view missing);
  // Says in 透明标签_用时 that the run is under way; nothing when a newer run
  // has begun. UI thread.
  void ShowOcrRunning(std::uint64_t run);
  // Shows an OCR run's outcome in 透明标签_用时 and, for a recognition, its
  // text in 编辑框_截图搜索, whose search then marks the option to click when
  // options came with it; nothing when a newer run has begun. UI thread.
  void ShowOcrOutcome(std::uint64_t run, const OcrOutcome& outcome);
  // The outcome shown last, and the run it came from.
  const OcrOutcome& lastOcrOutcome() const { return lastOcrOutcome_; }
  std::uint64_t lastOcrRun() const { return lastOcrRun_; }
  // The hot key's identifier, 0 when another program holds the key, and the
  // key ("热键：KEY*" in "jtpz.txt", Home when it names none).
  int hotKey() const { return hotKey_; }
  const HotKey& hotKeyChosen() const { return hotKeyChosen_; }

  // The OCR search; Home and the button both run it on a worker, one Home
  // run at a time. Tests replace it to see where it runs.
  std::function<void()> ocrSearch;
  // What closing does: pause 50 ms handling events, then end the process
  // whatever workers still run. Tests replace it.
  std::function<void()> onClosed;
  // Loads the bank into the state's bank after an update replaced its file,
  // on the download's worker: the bytes the download verified, or, with
  // nothing, the file (the old bank come back). False when it did not load,
  // and the old bank comes back. Tests replace it.
  std::function<bool(std::optional<std::string_view> verifiedBytes)> loadBank;
  // Whether a download runs: from the click until its outcome shows.
  bool downloading() const { return downloading_; }

 private:
  void OnCreated();
  // Searches the bank for the box's text on a worker; the result reaches the
  // result box through the UI thread unless a newer search has started.
  void StartSearch(ui::Control& box);

  // Loads the bank on a worker; a query typed while it loaded is searched
  // again on the loaded bank.
  void StartBankLoad();
  void OnBankLoaded(const BankLoad& load);
  bool SearchBoxesEmpty() const;
  // The result box says which bank is loaded, or what is wrong with its
  // file; empty while the first load runs.
  void ShowBankLine();
  // Shows the version check's outcome in 透明标签_版本: the offer for a
  // later version with a signed bank to download, 当前为最新版本 for the
  // bank's own version or an older one, hidden otherwise.
  void ShowVersionCheck(const VersionCheck& check);
  // The version label's tool tip: the tip, and the announcement page's
  // address on a line of its own when "jtpz.txt" names another one.
  std::string WithPageNote(std::string tip) const;
  // A click on the version label: downloads the offered bank on a worker,
  // the progress bar showing; a click meanwhile does nothing.
  void Update();
  // The download's outcome, on the UI thread. A failure says 更新失败，点我重试,
  // why in the tool tip.
  void OnDownloadEnded(DownloadResult result);
  // Builds the near-match index after an update loaded a bank on its worker;
  // the load itself posts what the result box shows.
  void AfterBankLoad();
  // Places the controls for the window's size: the search boxes and the
  // result box grow with it, the controls below the box keep their places
  // under it, those on the right their places at the right edge.
  void PlaceControls();
  // The result box's menu: 复制, 复制答案 (what follows the first entry's
  // 答案) and 全选.
  void ShowResultMenu(POINT screenPoint);
  // Puts the window where "窗口.txt" says it was, on a screen that shows it,
  // with 窗口最前 as it was; writes the file when that has changed.
  void PutBackRemembered();
  void Remember();
  // Registers the hot key the settings name, when it is not the one held
  // already, and names it on the button; says so when another program holds it.
  void ApplyHotKey(const CaptureSettings& settings);
  // "jtpz.txt" beside the exe.
  std::string SettingsPath() const;
  // 自动识别 turned on or off with its check box: kept in "jtpz.txt", and
  // the watching started or stopped.
  void TurnAutoRead(bool on);
  void ShowAutoReadPause(AutoReadPause pause);
  // Adds what a reading read to "未收录.txt" beside the exe, when its search
  // found nothing; on the search's worker.
  void NoteWhenMissing(const std::string& reading, bool found) const;

  AppState& state_;
  ui::Window window_;
  // The controls, by their role.
  ui::Control& manualSearchBox_ = window_["编辑框_手动搜索"];
  ui::Control& capturedSearchBox_ = window_["编辑框_截图搜索"];
  ui::Control& resultBox_ = window_["编辑框2"];
  ui::Control& hotKeyLabel_ = window_["标签1"];  // hidden: Home's presses arrive here
  ui::Control& versionLabel_ = window_["透明标签_版本"];
  ui::Control& topmostBox_ = window_["选择框_窗口最前"];
  ui::Control& autoReadBox_ = window_["选择框_自动识别"];
  ui::Control& autoReadLabel_ = window_["透明标签_自动识别"];
  ui::Control& configButton_ = window_["按钮_截图配置"];
  ui::Control& elapsedLabel_ = window_["透明标签_用时"];
  ui::Control& ocrButton_ = window_["按钮_截图搜索"];
  ui::Control& progressBar_ = window_["进度条1"];

  CaptureConfigWindow captureConfig_;
  OcrHost ocrHost_;
  AutoReader autoReader_{ocrHost_, state_.reading, [this](AutoReadPause pause) { ShowAutoReadPause(pause); }};
  int hotKey_ = 0;
  HotKey hotKeyChosen_ = kHomeHotKey;
  bool askingForSettings_ = false;
  Announcement offered_;          // the bank the page offers
  bool offeringUpdate_ = false;  // the version label offers it
  bool downloading_ = false;     // one download at a time
  bool showingProgress_ = false;  // the progress bar's row shows: from a download's start until one succeeds
  WindowMemory remembered_;       // what "窗口.txt" holds
  BankLoad bankLoad_;  // the newest published load; ticket 0 before the first
  OcrOutcome lastOcrOutcome_;
  std::uint64_t lastOcrRun_ = 0;
  ui::Control* lastSearchBox_ = nullptr;  // the box whose text changed last
  // The question the last recognition put into 编辑框_截图搜索 and the options
  // read with it: a search of exactly that text marks one of them, a text the
  // player typed there none.
  std::string capturedQuestion_;
  std::vector<QuestionOption> capturedOptions_;
  // What that recognition read, lines and all, until its search has run:
  // "未收录.txt" keeps it when nothing was found.
  std::string readingToNote_;
};

}  // namespace yz
