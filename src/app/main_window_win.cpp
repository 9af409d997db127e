#include "app/main_window_win.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <utility>

#include "bank/missing_questions.h"
#include "base/files.h"
#include "base/geometry.h"
#include "base/on_exit.h"
#include "base/workers.h"
#include "near/near_match.h"
#include "settings/capture_settings.h"
#include "ocr/ocr_outcome_text.h"
#include "ocr/option_mark.h"
#include "skin/skin_host_win.h"
#include "ui/shell_win.h"
#include "ui/translucency_win.h"
#include "ui/ui_thread_win.h"

namespace yz {
namespace {

using ui::Kind;
using ui::kBlack;
using ui::kLightGrey;
using ui::kWhite;

// The version label's texts.
constexpr std::string_view kNewBankOffer = "有新题库，点我更新";
constexpr std::string_view kBankIsLatest = "当前为最新版本";
constexpr std::string_view kUpdateFailed = "更新失败，点我重试";

ui::WindowLayout MainWindowLayout() {
  return {
      .name = "MainWindow",
      .title = "砚舟知问",
      .width = MainWindow::kWidth,
      .height = MainWindow::kHeightDownloading,
      .controls = {
          {.name = "编辑框_手动搜索", .kind = Kind::EditBox, .left = 72, .top = 8, .width = 160, .height = 24,
           .textColor = kBlack, .backColor = kLightGrey, .tabStop = true},
          {.name = "透明标签_手动搜索", .kind = Kind::TransparentLabel, .left = 7, .top = 12, .width = 72,
           .height = 23, .text = "手动搜索栏"},
          {.name = "编辑框_截图搜索", .kind = Kind::EditBox, .left = 72, .top = 33, .width = 160, .height = 24,
           .textColor = kBlack, .backColor = kLightGrey, .tabStop = true},
          {.name = "透明标签_截图搜索", .kind = Kind::TransparentLabel, .left = 8, .top = 36, .width = 72,
           .height = 23, .text = "截图搜索栏"},
          {.name = "编辑框2", .kind = Kind::EditBox, .left = 8, .top = 64, .width = 224, .height = 224,
           .textColor = kBlack, .backColor = kWhite, .readOnly = true, .multiLine = true,
           .maxLength = static_cast<int>(MainWindow::kResultBoxMost)},
          {.name = "标签1", .kind = Kind::Label, .left = 24, .top = 216, .width = 128, .height = 16,
           .visible = false},
          {.name = "透明标签_版本", .kind = Kind::TransparentLabel, .left = 97, .top = 288, .width = 140,
           .height = 32, .font = {.height = 10}, .visible = false, .clickable = true},
          {.name = "选择框_窗口最前", .kind = Kind::CheckBox, .left = 8, .top = 296, .width = 80, .height = 16,
           .text = "窗口最前", .tabStop = true},
          {.name = "选择框_自动识别", .kind = Kind::CheckBox, .left = 8, .top = 316, .width = 80, .height = 16,
           .text = "自动识别", .tabStop = true},
          // Why 自动识别 reads nothing for now; empty while it watches.
          {.name = "透明标签_自动识别", .kind = Kind::TransparentLabel, .left = 90, .top = 318, .width = 147,
           .height = 16, .font = {.height = 10}, .textColor = ui::kRed},
          {.name = "按钮_截图配置", .kind = Kind::Button, .left = 113, .top = 339, .width = 120, .height = 24,
           .text = "截图配置", .tabStop = true},
          {.name = "透明标签_用时", .kind = Kind::TransparentLabel, .left = 6, .top = 343, .width = 104,
           .height = 23, .text = "用时："},
          {.name = "按钮_截图搜索", .kind = Kind::Button, .left = 113, .top = 364, .width = 120, .height = 24,
           .text = "截图搜索（home）", .tabStop = true},
          {.name = "透明标签_作者", .kind = Kind::TransparentLabel, .left = 6, .top = 369, .width = 88,
           .height = 16, .text = "By：松间一叶"},
          {.name = "进度条1", .kind = Kind::ProgressBar, .left = 5, .top = 395, .width = 225, .height = 24},
      },
      .resizable = true};
}

// How a control follows the window's size, beyond its layout.
struct Anchor {
  std::string_view name;
  bool wider = false, taller = false;  // grows with the window
  bool right = false, down = false;    // moves with its right or bottom edge
};

constexpr Anchor kAnchors[] = {
    {.name = "编辑框_手动搜索", .wider = true},
    {.name = "编辑框_截图搜索", .wider = true},
    {.name = "编辑框2", .wider = true, .taller = true},
    {.name = "透明标签_版本", .right = true, .down = true},
    {.name = "选择框_窗口最前", .down = true},
    {.name = "选择框_自动识别", .down = true},
    {.name = "透明标签_自动识别", .wider = true, .down = true},
    {.name = "按钮_截图配置", .right = true, .down = true},
    {.name = "透明标签_用时", .down = true},
    {.name = "按钮_截图搜索", .right = true, .down = true},
    {.name = "透明标签_作者", .down = true},
    {.name = "进度条1", .wider = true, .down = true},
};

// What the pause label's tool tip says of every pause.
constexpr std::string_view kAutoReadPauseTip =
    "自动识别暂停中，原因消除后会自动继续；按 Home 或点“截图搜索”仍可随时识别。";

// The result box's menu.
constexpr std::string_view kCopy = "复制";
constexpr std::string_view kCopyAnswer = "复制答案";
constexpr std::string_view kSelectAll = "全选";

}  // namespace

MainWindow::MainWindow(AppState& state)
    : state_(state),
      window_(MainWindowLayout()),
      captureConfig_(state.runDirectory),
      ocrHost_{.runDirectory = state.runDirectory,
               .apiBase = state.ocrApiBase,
               .runs = state.ocrRuns,
               .bank = state.bank,
               .localOcr = state.localOcr,
               .tokens = state.ocrTokens,
               .session = state.ocrSession,
               .askForSettings = [this](const std::string& missing) { AskForCaptureSettings(missing); },
               .showRunning = [this](std::uint64_t run) { ShowOcrRunning(run); },
               .showOutcome = [this](std::uint64_t run, const OcrOutcome& outcome) { ShowOcrOutcome(run, outcome); }} {
  ocrSearch = [this] { RunOcrSearch(ocrHost_); };
  captureConfig_.onSaved = [this] {
    PrefetchOcrToken();
    ApplyHotKey(CaptureSettingsInEffect(SettingsPath()));
  };
  loadBank = [this](std::optional<std::string_view> verifiedBytes) {
    const BankLoad load = verifiedBytes ? LoadQuestionBankFromBytes(state_.bank, *verifiedBytes)
                                        : LoadQuestionBank(state_.bank, state_.bankPath);
    ui::PostToUi([this, load] { OnBankLoaded(load); });
    return load.state == BankFileState::kLoaded;
  };
  onClosed = [] {
    PauseProcessingEvents(50);
    ui::EndProcess(0);
  };
  window_.onCreated = [this] { OnCreated(); };
  window_.onDestroying = [this] {
    autoReader_.Stop();
    Remember();
    if (onClosed) onClosed();
  };
  manualSearchBox_.onTextChanged = [this] { StartSearch(manualSearchBox_); };
  capturedSearchBox_.onTextChanged = [this] { StartSearch(capturedSearchBox_); };
  ocrButton_.onClicked = [this] { StartWorker([this] { ocrSearch(); }); };
  hotKeyLabel_.onFeedback = [this] {
    // The run goes on a worker and the window stays alive meanwhile; a Home
    // press before it ends (a key held down), or while 自动识别 reads,
    // starts no second run.
    if (state_.reading.exchange(true)) return;
    const bool started = StartWorker([this] {
      // Whatever the run throws, Home works again after it: on the UI
      // thread, after the run's outcome, which it posted first.
      const OnExit done([this] { ui::PostToUi([this] { state_.reading = false; }); });
      ocrSearch();
    });
    if (!started) state_.reading = false;
  };
  autoReadBox_.onClicked = [this] { TurnAutoRead(autoReadBox_.Checked()); };
  configButton_.onClicked = [this] { captureConfig_.Load(); };
  versionLabel_.onLeftButtonDown = [this] { Update(); };
  topmostBox_.onClicked = [this] {
    window_.SetTopmost(topmostBox_.Checked());
    Remember();
  };
  resultBox_.onContextMenu = [this](POINT at) { ShowResultMenu(at); };
  window_.onResized = [this] { PlaceControls(); };
  window_.onMovedOrSized = [this] {
    Remember();
    // A box of another size shows other entries: as many as it holds now.
    if (lastSearchBox_ && !SearchBoxesEmpty()) StartSearch(*lastSearchBox_);
  };
}

void MainWindow::OnCreated() {
  // A window made anew shows no progress row, whatever its last life did.
  showingProgress_ = false;
  window_.SetMinimumSize(kWidth, kHeight);
  window_.SetHeight(kHeight);
  PutBackRemembered();
  // Off this thread, while the window shows and the bank loads: a Home press
  // before it is ready waits for it.
  state_.localOcr.Start(LocalOcrModel());
  // 截图配置 stays in front of this window, 窗口最前 or not, and comes back
  // there when its overlay closes.
  captureConfig_.window().SetOwner(window_.hwnd());
  ApplySkin();
  // Before the load and the version check read the bank: an update cut
  // between its steps left it as the backup. Nothing is said: the bank line
  // shows as ever.
  RestoreInterruptedUpdate(state_.bankPath);
  StartBankLoad();
  const CaptureSettings settings = CaptureSettingsInEffect(SettingsPath());
  ApplyHotKey(settings);
  // 自动识别 reads the screen: this window is kept out of its captures where
  // the system can, and where it cannot, 自动识别 pauses while it is in the way.
  window_.ExcludeFromCaptures();
  const bool autoRead = AutoReadOf(settings);
  autoReadBox_.SetChecked(autoRead);
  if (autoRead) autoReader_.Start();
  // This window's own handle: looking it up by its title could find the
  // window of another running copy.
  SetWindowTranslucency(window_.hwnd(), kAlpha);
  if (!state_.announcementUrl.empty()) {
    StartWorker([this, bankPath = state_.bankPath, pageUrl = state_.announcementUrl] {
      ui::PostToUi([this, check = CheckBankVersion(bankPath, pageUrl)] { ShowVersionCheck(check); });
    });
  }
}

std::string MainWindow::WithPageNote(std::string tip) const {
  if (state_.announcementUrl == kAnnouncementUrl) return tip;
  // A page named by "jtpz.txt" offers the banks: the player can see whose.
  if (!tip.empty()) tip.append("\r\n");
  return tip.append("公告页：").append(state_.announcementUrl);
}

void MainWindow::ShowVersionCheck(const VersionCheck& check) {
  // An unreachable page, or one without a version, is no news.
  if (!check.announcement) return;
  // Only a later version is offered, and only with a bank the tool may
  // download: an address and a signature. The same or an older one is no
  // news either: a page that was tampered with brings no older bank back.
  const bool newer = IsNewerVersion(check.announcement->version, check.localVersion);
  if (newer && !check.announcement->OffersBank()) return;
  offered_ = *check.announcement;
  offeringUpdate_ = newer;
  versionLabel_.SetText(offeringUpdate_ ? kNewBankOffer : kBankIsLatest);
  versionLabel_.SetToolTip(WithPageNote({}));
  versionLabel_.SetVisible(true);
}

void MainWindow::Update() {
  if (downloading_ || !offeringUpdate_) return;
  downloading_ = true;
  if (!showingProgress_) {
    showingProgress_ = true;
    window_.SetMinimumSize(kWidth, kHeightDownloading);
    window_.SetHeight(window_.Height() + kProgressRow);
  }
  progressBar_.SetProgress(0, kProgressMaximum, 0);
  BankDownload download{
      .announcement = offered_,
      .publicKeyPem = state_.bankPublicKeyPem,
      .progress =
          [this](int position) {
            ui::PostToUi([this, position] { progressBar_.SetProgress(0, kProgressMaximum, position); });
          },
      .loadBank = [this](std::optional<std::string_view> verifiedBytes) { return loadBank(verifiedBytes); }};
  // The window never waits for the download: its outcome comes as its
  // progress does, posted after the last of it, and the worker holds
  // nothing of this frame.
  const bool started = StartWorker([this, download = std::move(download), bankPath = state_.bankPath] {
    DownloadResult result = DownloadResult::kFailed;
    const OnExit posted([this, &result] { ui::PostToUi([this, result] { OnDownloadEnded(result); }); });
    result = DownloadBank(download, bankPath);
  });
  if (!started) OnDownloadEnded(DownloadResult::kFailed);
}

void MainWindow::OnDownloadEnded(DownloadResult result) {
  downloading_ = false;
  if (result == DownloadResult::kReplaced || result == DownloadResult::kRestored ||
      result == DownloadResult::kNotRestored) {
    AfterBankLoad();
  }
  // A failed download keeps the old bank, the window at its taller height and
  // the offer: another click tries again.
  if (result != DownloadResult::kReplaced) {
    versionLabel_.SetText(kUpdateFailed);
    versionLabel_.SetToolTip(WithPageNote(DownloadFailureDetail(result)));
    return;
  }
  showingProgress_ = false;
  window_.SetMinimumSize(kWidth, kHeight);
  window_.SetHeight(window_.Height() - kProgressRow);
  offeringUpdate_ = false;
  versionLabel_.SetText(kBankIsLatest);
  versionLabel_.SetToolTip(WithPageNote({}));
}

void MainWindow::PrefetchOcrToken() {
  StartWorker([this] { FetchOcrToken(ocrHost_); });
}

void MainWindow::AskForCaptureSettings(std::string_view missing) {
  if (askingForSettings_) return;
  askingForSettings_ = true;
  const OnExit done([this] { askingForSettings_ = false; });
  captureConfig_.Load();
  ShowMessage(missing);
}

void MainWindow::ShowOcrRunning(std::uint64_t run) {
  if (state_.ocrRuns.load() != run) return;
  elapsedLabel_.SetText(kOcrRunningLabel);
  elapsedLabel_.SetToolTip({});
}

std::string MainWindow::SettingsPath() const { return PathIn(state_.runDirectory, kCaptureSettingsFile); }

void MainWindow::ApplyHotKey(const CaptureSettings& settings) {
  const HotKey chosen = HotKeyOf(settings);
  if (hotKey_ != 0 && chosen == hotKeyChosen_) return;
  window_.UnregisterHotKey(hotKey_);
  hotKeyChosen_ = chosen;
  hotKey_ = window_.RegisterHotKey(hotKeyLabel_, chosen.modifiers, chosen.virtualKey);
  ocrButton_.SetText(CaptureButtonCaption(chosen));
  if (hotKey_ == 0) {
    // The button still reads the rectangle; the player learns why the key
    // does nothing, and where another one is chosen.
    elapsedLabel_.SetText("热键 " + HotKeyName(chosen) + " 被占用");
    elapsedLabel_.SetToolTip("另一个程序占用了这个热键，按它不会截图搜索。\r\n"
                             "可点击“截图搜索”按钮，或在截图配置中换一个热键。");
  } else if (elapsedLabel_.Text().starts_with("热键 ")) {
    elapsedLabel_.SetText("用时：");
    elapsedLabel_.SetToolTip({});
  }
}

void MainWindow::TurnAutoRead(bool on) {
  const std::string path = SettingsPath();
  CaptureSettings settings = CaptureSettingsInEffect(path);
  settings.autoRead = on;
  // A file that cannot be written keeps it for this run all the same, as 保存配置 does.
  SaveCaptureSettings(path, settings);
  ShowAutoReadPause(AutoReadPause::kNone);
  if (on) {
    autoReader_.Start();
  } else {
    autoReader_.Stop();
  }
}

void MainWindow::ShowAutoReadPause(AutoReadPause pause) {
  autoReadLabel_.SetText(AutoReadPauseText(pause));
  autoReadLabel_.SetToolTip(pause == AutoReadPause::kNone ? std::string_view() : std::string_view(kAutoReadPauseTip));
}

void MainWindow::NoteWhenMissing(const std::string& reading, bool found) const {
  if (reading.empty() || found) return;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char time[32];
  std::snprintf(time, sizeof time, "%04u-%02u-%02u %02u:%02u:%02u", now.wYear, now.wMonth, now.wDay, now.wHour,
                now.wMinute, now.wSecond);
  // A failed write changes nothing the player sees: the search has shown.
  NoteMissingQuestion(state_.runDirectory, time, reading);
}

void MainWindow::ShowOcrOutcome(std::uint64_t run, const OcrOutcome& outcome) {
  if (state_.ocrRuns.load() != run) return;
  lastOcrOutcome_ = outcome;
  lastOcrRun_ = run;
  elapsedLabel_.SetText(OcrOutcomeLabel(outcome));
  elapsedLabel_.SetToolTip(OcrOutcomeDetail(outcome));
  capturedQuestion_ = outcome.failure == OcrFailure::kNone ? outcome.searchText : std::string();
  capturedOptions_ = outcome.failure == OcrFailure::kNone ? outcome.options : std::vector<QuestionOption>();
  readingToNote_ = outcome.failure == OcrFailure::kNone ? outcome.readText : std::string();
  // A failure shows nothing of an earlier reading, as if it answered this
  // one: the search box is emptied, and with it the results below it.
  if (outcome.failure != OcrFailure::kNone) {
    capturedSearchBox_.SetText({});
    return;
  }
  // The same question again may come with its options in another order, so
  // it is searched again though the box's text stays as it was.
  if (capturedSearchBox_.Text() == outcome.searchText) {
    StartSearch(capturedSearchBox_);
  } else {
    capturedSearchBox_.SetText(outcome.searchText);
  }
}

void MainWindow::StartBankLoad() {
  StartWorker([this] {
    ui::PostToUi([this, load = LoadQuestionBank(state_.bank, state_.bankPath)] { OnBankLoaded(load); });
    // The index of near matches is built here, off the UI thread, so that the
    // first OCR search that misses exactly does not wait for it.
    NearIndexOf(*state_.bank.Snapshot());
  });
}

void MainWindow::OnBankLoaded(const BankLoad& load) {
  // A load that lost to a newer one has nothing to say: the newer one says it.
  if (load.published && load.ticket > bankLoad_.ticket) bankLoad_ = load;
  if (SearchBoxesEmpty()) {
    ShowBankLine();
  } else if (lastSearchBox_ && !lastSearchBox_->Text().empty()) {
    StartSearch(*lastSearchBox_);
  }
}

bool MainWindow::SearchBoxesEmpty() const {
  return manualSearchBox_.Text().empty() && capturedSearchBox_.Text().empty();
}

void MainWindow::ShowBankLine() {
  resultBox_.SetText(bankLoad_.ticket ? BankLoadLine(bankLoad_) : std::string());
  resultBox_.SetToolTip(bankLoad_.ticket ? BankLoadDetail(bankLoad_, state_.bankPath) : std::string());
}

void MainWindow::AfterBankLoad() {
  StartWorker([this] { NearIndexOf(*state_.bank.Snapshot()); });
}

void MainWindow::StartSearch(ui::Control& box) {
  lastSearchBox_ = &box;
  // Also the searches still running learn that they are no longer wanted.
  const std::uint64_t generation = state_.searches.Next();
  if (SearchBoxesEmpty()) {
    ShowBankLine();
    return;
  }
  if (!resultBox_.ToolTip().empty()) resultBox_.SetToolTip({});
  std::string query = box.Text();
  std::vector<QuestionOption> options;
  std::string reading;  // a recognition's, searched for the first time
  if (&box == &capturedSearchBox_ && query == capturedQuestion_) {
    options = capturedOptions_;
    reading = std::exchange(readingToNote_, {});
  }
  auto bank = state_.bank.Snapshot();
  ui::Control& results = resultBox_;
  SearchGenerations& searches = state_.searches;
  // As many whole entries as the box shows, however large the player made
  // it; never fewer than kResultLimit bytes' worth.
  auto measure = std::make_shared<ui::EditBoxMeasure>(resultBox_);
  StartWorker([this, &results, &searches, generation, query = std::move(query), options = std::move(options),
               reading = std::move(reading), bank = std::move(bank), measure] {
    const FitsBox fits = [measure](std::string_view text) {
      return text.size() <= kResultLimit || measure->Shows(text);
    };
    std::optional<MarkedResult> shown = MarkedSearchResult(
        *bank, query, options,
        {.limit = kResultBoxMost, .fits = fits, .generations = &searches, .generation = generation});
    if (!shown) return;
    ui::PostToUi([&results, &searches, generation, text = std::move(shown->text)] {
      if (searches.IsNewest(generation)) results.SetText(text);
    });
    NoteWhenMissing(reading, shown->found);
  });
}

void MainWindow::PlaceControls() {
  const int wider = std::max(0, window_.Width() - kWidth);
  const int taller = std::max(0, window_.Height() - (showingProgress_ ? kHeightDownloading : kHeight));
  for (const Anchor& anchor : kAnchors) {
    ui::Control& control = window_[anchor.name];
    const ui::ControlLayout& at = control.layout();
    control.SetBounds(at.left + (anchor.right ? wider : 0), at.top + (anchor.down ? taller : 0),
                      at.width + (anchor.wider ? wider : 0), at.height + (anchor.taller ? taller : 0));
  }
}

void MainWindow::ShowResultMenu(POINT screenPoint) {
  DWORD start = 0, end = 0;
  resultBox_.Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::string shown = resultBox_.Text();
  const std::string answer(FirstShownAnswer(shown));
  const std::optional<size_t> chosen = ui::ChooseFromMenu(
      window_.hwnd(), screenPoint,
      {{.text = kCopy, .enabled = start != end}, {.text = kCopyAnswer, .enabled = !answer.empty()},
       {.text = kSelectAll, .enabled = !shown.empty()}});
  if (!chosen) return;
  switch (*chosen) {
    case 0: resultBox_.Send(WM_COPY); break;
    case 1: CopyToClipboard(answer); break;
    case 2: resultBox_.Send(EM_SETSEL, 0, -1); break;
  }
}

void MainWindow::PutBackRemembered() {
  if (state_.windowMemoryPath.empty()) return;
  remembered_ = ParseWindowMemory(ReadWholeFile(state_.windowMemoryPath));
  if (remembered_.bounds) {
    Rect bounds = *remembered_.bounds;
    bounds.width = std::max(bounds.width, kWidth);
    bounds.height = std::max(bounds.height, kHeight);
    // On the monitor nearest where it was: that one may be gone, or its
    // work area smaller now.
    const RECT physical{window_.Scale(bounds.left), window_.Scale(bounds.top),
                        window_.Scale(bounds.left + bounds.width), window_.Scale(bounds.top + bounds.height)};
    if (const std::optional<Rect> work = ui::WorkAreaNearest(physical)) {
      bounds = KeptWithin(bounds, {.left = window_.Unscale(work->left),
                                   .top = window_.Unscale(work->top),
                                   .width = window_.Unscale(work->width),
                                   .height = window_.Unscale(work->height)});
    }
    window_.SetBounds(bounds.left, bounds.top, bounds.width, bounds.height);
  }
  if (remembered_.topmost) {
    topmostBox_.SetChecked(true);
    window_.SetTopmost(true);
  }
}

void MainWindow::Remember() {
  if (state_.windowMemoryPath.empty() || !window_.hwnd() || IsIconic(window_.hwnd())) return;
  Rect bounds = window_.Bounds();
  // The height without the progress bar's row, which shows only for a download.
  if (showingProgress_) bounds.height -= kProgressRow;
  const WindowMemory now{.bounds = bounds, .topmost = topmostBox_.Checked()};
  if (now == remembered_) return;
  // A folder the tool cannot write to keeps nothing, and says nothing: the
  // window works as ever.
  if (WriteWholeFile(state_.windowMemoryPath, FormatWindowMemory(now))) remembered_ = now;
}

}  // namespace yz
